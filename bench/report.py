"""Turns the slicing benchmark's cells into the results section: one table
per job with every tool's median wall and processor time, peak memory, what
it wrote and tamberlo's ratios, then each target with its verdict.

Usage: report.py CELLS.tsv MACHINE_LINE [RESULTS.md]
CELLS.tsv holds job, tool, wall s, cpu s, peak MiB and bytes written per
line (slice_bench.sh's BENCH_TSV). With RESULTS.md, the text between its markers
<!-- bench-results:begin --> and <!-- bench-results:end --> is replaced.
"""
import sys

PEERS = ["pillow", "vips", "gm", "im"]
NAMES = {"tamberlo": "tamberlo-cli slice", "floor": "codec floor", "pillow": "Pillow",
         "vips": "libvips", "gm": "GraphicsMagick", "im": "ImageMagick"}
JOBS = {
    "J1": "1080 x 40000 PNG -> 40 rows, JPEG q90",
    "J2": "1080 x 40000 JPEG -> 40 rows, JPEG q90",
    "J3": "1080 x 40000 PNG -> 40 x 2, PNG",
    "J4": "20 JPEGs of 1080 x 8000 -> 8 rows each, JPEG q90",
    "J5": "J1 with mirror and grey",
}
SINGLE_IMAGE = {"J1", "J2", "J3", "J5"}
DECODED_MIB = 1080 * 40000 * 3 / 2**20  # the long picture, 24 bits


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def read_cells(path):
    """The cells file (job, tool, wall s, cpu s, peak MiB a line, tab-separated,
    and for the slicing jobs the bytes written) as {job: {tool: (wall, cpu,
    peak)}}, in the file's order; None where a run failed."""
    cells = {}
    for line in open(path):
        parts = line.rstrip("\n").split("\t")
        if len(parts) not in (5, 6):
            continue
        job, tool, wall, cpu, peak = parts[:5]
        cells.setdefault(job, {})[tool] = (number(wall), number(cpu), number(peak))
    return cells


def read_bytes(path):
    """The bytes each tool wrote, {job: {tool: bytes}}, where the cells file
    has them."""
    written = {}
    for line in open(path):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 6 and number(parts[5]):
            written.setdefault(parts[0], {})[parts[1]] = number(parts[5])
    return written


def main():
    cells = read_cells(sys.argv[1])
    written = read_bytes(sys.argv[1])
    machine = sys.argv[2]

    out = [f"machine: {machine}", ""]
    verdicts = []

    def target(label, value, limit):
        if value is None:
            verdicts.append(f"- {label}: not measured (target {limit:.2f})")
            return
        verdicts.append(f"- {label}: **{value:.2f}** (target at most {limit:.2f}) "
                        f"{'met' if value <= limit else '**not met**'}")

    for job in ["J1", "J2", "J3", "J4", "J5"]:
        if job not in cells:
            continue
        row = cells[job]
        ours = row.get("tamberlo", (None, None, None))
        out.append(f"**{job}** ({JOBS[job]})")
        out.append("")
        out.append("| tool | median wall s | median cpu s | peak MiB | output MB "
                   "| tamberlo / tool (wall) | tamberlo / tool (cpu) | tamberlo / tool (bytes) |")
        out.append("|---|---|---|---|---|---|---|---|")
        sizes = written.get(job, {})
        for tool, (wall, cpu, peak) in row.items():
            ratio = f"{ours[0] / wall:.2f}" if ours[0] and wall else "-"
            cpu_ratio = f"{ours[1] / cpu:.2f}" if ours[1] and cpu else "-"
            size = f"{sizes[tool] / 1e6:.1f}" if tool in sizes else "-"
            size_ratio = (f"{sizes['tamberlo'] / sizes[tool]:.2f}"
                          if tool in sizes and "tamberlo" in sizes else "-")
            fmt = lambda v, f: "failed" if v is None else f % v
            out.append(f"| {NAMES.get(tool, tool)} | {fmt(wall, '%.2f')} | {fmt(cpu, '%.2f')} "
                       f"| {fmt(peak, '%.0f')} | {size} | {ratio} | {cpu_ratio} | {size_ratio} |")
        out.append("")

        peers = [(row[p][0], p) for p in PEERS if p in row and row[p][0]]
        if ours[0] and peers:
            fastest, name = min(peers)
            target(f"{job} vs the fastest peer ({NAMES[name]})", ours[0] / fastest, 1.0)
        if job in ("J1", "J2"):
            if ours[0] and "im" in row and row["im"][0]:
                target(f"{job} vs ImageMagick", ours[0] / row["im"][0], 0.6)
            if ours[0] and "floor" in row and row["floor"][0]:
                target(f"{job} vs the codec floor", ours[0] / row["floor"][0], 1.15)
        if job in SINGLE_IMAGE and ours[2]:
            target(f"{job} peak memory / decoded size ({ours[2]:.0f} / {DECODED_MIB:.0f} MiB)",
                   ours[2] / DECODED_MIB, 2.0)

    out.append("Targets:")
    out.append("")
    out.extend(verdicts)
    text = "\n".join(out) + "\n"
    print(text)

    if len(sys.argv) > 3:
        path = sys.argv[3]
        begin, end = "<!-- bench-results:begin -->", "<!-- bench-results:end -->"
        doc = open(path).read()
        if begin in doc and end in doc:
            head, rest = doc.split(begin, 1)
            _, tail = rest.split(end, 1)
            doc = head + begin + "\n" + text + end + tail
        else:
            doc = doc.rstrip("\n") + "\n\n## Latest run\n\n" + begin + "\n" + text + end + "\n"
        open(path, "w").write(doc)


if __name__ == "__main__":
    main()
