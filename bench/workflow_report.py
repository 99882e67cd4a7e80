"""Turns the workflow benchmark's cells into its results section: one table
per job with each tool's median wall and processor time and peak memory,
then each target (a ratio of two cells) with its verdict, by wall time and,
for reference on a shared machine, by processor time.

Usage: workflow_report.py CELLS.tsv MACHINE_LINE [RESULTS.md]
CELLS.tsv holds job, tool, wall s, cpu s, peak MiB per line
(workflow_bench.sh's BENCH_TSV), or job, tool, "skipped" and the reason for a
peer that was not there (SmartStitch without SMARTSTITCH_DIR). With RESULTS.md, the text between its
markers <!-- workflow-results:begin --> and <!-- workflow-results:end --> is
replaced (the section is appended when they are missing).
"""
import sys

from report import read_cells

JOBS = {
    "comic": "60 comic pages of 800 x 2000 JPEG stitched, cut at quiet rows near every 1000 "
             "pixels, JPEG q90",
    "smart": "J1 (1080 x 40000 PNG -> 40 rows, JPEG q90) with and without --smart",
    "budget": "J2 (1080 x 40000 JPEG -> 40 rows, JPEG q90) with and without --max-size",
    "webp": "1080 x 40000 PNG -> 40 rows, WebP q80; peers on both cores",
    "depth": "J1 from a 16-bit PNG and from the 8-bit PNG of the same pixels",
}
NAMES = {"tamberlo": "tamberlo-cli slice", "smartstitch": "SmartStitch (console)",
         "plain": "without the option", "option": "with the option", "pillow": "Pillow",
         "cwebp": "cwebp per pre-cut slice", "8-bit": "8-bit PNG", "16-bit": "16-bit PNG"}
# label, (job, tool, metric index) over (job, tool, metric index), limit;
# metric 0 is wall time, 2 peak memory.
TARGETS = [
    ("comic: tamberlo-cli / SmartStitch, time", ("comic", "tamberlo"), ("comic", "smartstitch"), 0, 0.5),
    ("comic: tamberlo-cli / SmartStitch, peak memory", ("comic", "tamberlo"), ("comic", "smartstitch"), 2, 0.25),
    ("--smart on J1 / plain J1, time", ("smart", "option"), ("smart", "plain"), 0, 1.10),
    ("--max-size on J2 / plain J2, time", ("budget", "option"), ("budget", "plain"), 0, 2.5),
    ("WebP slices: tamberlo-cli / Pillow, time", ("webp", "tamberlo"), ("webp", "pillow"), 0, 0.6),
    ("WebP slices: tamberlo-cli / cwebp, time", ("webp", "tamberlo"), ("webp", "cwebp"), 0, 0.5),
    ("16-bit PNG / 8-bit PNG source, time", ("depth", "16-bit"), ("depth", "8-bit"), 0, 1.3),
]


def read_skipped(path):
    """{(job, tool): reason} of the cells file's skipped peers."""
    skipped = {}
    for line in open(path):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 5 and parts[2] == "skipped":
            skipped[(parts[0], parts[1])] = parts[3]
    return skipped


def main():
    cells = read_cells(sys.argv[1])
    skipped = read_skipped(sys.argv[1])
    out = [f"machine: {sys.argv[2]}", ""]
    for job, text in JOBS.items():
        if job not in cells:
            continue
        out += [f"**{job}** ({text})", "",
                "| tool | median wall s | median cpu s | peak MiB |", "|---|---|---|---|"]
        fmt = lambda v, f: "failed" if v is None else f % v
        for tool, (wall, cpu, peak) in cells[job].items():
            if (job, tool) in skipped:
                out.append(f"| {NAMES.get(tool, tool)} | skipped ({skipped[job, tool]}) | - | - |")
                continue
            out.append(f"| {NAMES.get(tool, tool)} | {fmt(wall, '%.2f')} | {fmt(cpu, '%.2f')} "
                       f"| {fmt(peak, '%.0f')} |")
        out.append("")
    out += ["Targets (ratio by wall time; by processor time in parentheses where the target "
            "is a time):", ""]
    for label, (ja, ta), (jb, tb), metric, limit in TARGETS:
        a, b = cells.get(ja, {}).get(ta), cells.get(jb, {}).get(tb)
        why = skipped.get((ja, ta)) or skipped.get((jb, tb))
        if why:
            out.append(f"- {label}: skipped ({why}; target at most {limit:.2f})")
            continue
        if not a or not b or a[metric] is None or not b[metric]:
            out.append(f"- {label}: not measured (target at most {limit:.2f})")
            continue
        ratio = a[metric] / b[metric]
        cpu = f" ({a[1] / b[1]:.2f})" if metric == 0 and a[1] and b[1] else ""
        verdict = "met" if ratio <= limit else f"**not met** (by {ratio / limit - 1:.0%})"
        out.append(f"- {label}: **{ratio:.2f}**{cpu} (target at most {limit:.2f}) {verdict}")
    text = "\n".join(out) + "\n"
    print(text)
    if len(sys.argv) > 3:
        path = sys.argv[3]
        begin, end = "<!-- workflow-results:begin -->", "<!-- workflow-results:end -->"
        doc = open(path).read()
        if begin in doc and end in doc:
            head, rest = doc.split(begin, 1)
            _, tail = rest.split(end, 1)
            doc = head + begin + "\n" + text + end + tail
        else:
            doc = (doc.rstrip("\n") + "\n\n## Workflow options, WebP and 16-bit sources: latest run\n\n"
                   + begin + "\n" + text + end + "\n")
        open(path, "w").write(doc)


if __name__ == "__main__":
    main()
