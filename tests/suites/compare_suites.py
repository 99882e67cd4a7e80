#!/usr/bin/python3
"""Checks tamberlo-cli's readers against independent decoders on public test suites.

Fetches nothing: point it at folders of suite files that are already on disk.

    tests/suites/compare_suites.py --cli build/src/tamberlo-cli \
        pngsuite=/path/to/pngsuite bmpsuite=/path/to/bmpsuite/g ...

Each argument is NAME=FOLDER (every file below FOLDER is tried); a NAME
ending in "!corrupt" marks a folder whose files are all damaged on purpose:
they must be refused. For every file, `tamberlo-cli convert FILE out.bmp
--to bmp` (24-bit, lossless) is compared with Pillow's decode (for HEIF and AVIF files,
AVIF sequences included, heif-convert's);
colour values are compared with the alpha channel dropped, as the BMP we
write holds no alpha, and a PNG's gAMA is applied to the reference as our
reader applies it for a display gamma of 2.2. A JPEG may differ by 2 levels (decoders' IDCTs
legitimately differ), a file of 16 bits per sample by 1 (rounding to 8
bits; likewise a gamma-corrected PNG). The report is Markdown on standard output: counts per suite, then
every file that disagrees, that we refuse while the other decoder reads it,
or that we read although it is marked corrupt.
"""
import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageOps

try:
    from PIL import features
    HAVE_WEBP = features.check("webp")
except Exception:  # pragma: no cover
    HAVE_WEBP = False


def reference(path, scratch):
    """The independent decoder's RGB picture (and whether 16-bit), or None and a reason."""
    lower = path.lower()
    try:
        if lower.endswith((".heic", ".heif", ".avif", ".avifs")):
            out = os.path.join(scratch, "ref.png")
            if os.path.exists(out):
                os.remove(out)
            r = subprocess.run(["heif-convert", path, out], capture_output=True, timeout=60)
            if r.returncode != 0 or not os.path.exists(out):
                return None, False, "heif-convert refuses"
            im = Image.open(out)
        else:
            im = Image.open(path)
        im.load()
        wide = im.mode in ("I;16", "I;16B", "I;16L", "I", "RGB;16", "RGBA;16") or \
            "16" in (im.info.get("bits", "") and str(im.info.get("bits")) or "") or \
            getattr(im, "bits", 8) == 16
        if hasattr(im, "tag_v2"):
            # Pillow keeps the high byte of 16-bit TIFF colour samples; we round.
            bits = im.tag_v2.get(258, 8)
            wide = wide or 16 in (bits if isinstance(bits, tuple) else (bits,))
        gamma = im.info.get("gamma") if lower.endswith(".png") and "srgb" not in im.info else None
        corrected = gamma and abs(2.2 * gamma - 1) > 0.05
        if im.mode in ("I;16", "I;16B", "I;16L", "I"):
            # 16-bit grey: the gamma is applied before the samples become 8 bits.
            exponent = 1 / (2.2 * gamma) if corrected else 1.0
            grey = Image.new("L", im.size)
            grey.putdata([round(255 * (v / 65535) ** exponent) for v in im.getdata()])
            im, corrected = grey, False
        rgb = im.convert("RGB")
        if corrected:
            # The PNG reader corrects gamma for a display of 2.2 (libpng's rule).
            table = [round(255 * (v / 255) ** (1 / (2.2 * gamma))) for v in range(256)]
            rgb = rgb.point(table * 3)
            wide = True  # allow a level of rounding
        return (rgb, ImageOps.exif_transpose(rgb) if rgb is im else
                ImageOps.exif_transpose(im).convert("RGB")), wide, ""
    except Exception as e:  # the reference refuses the file
        return None, False, f"{type(e).__name__}: {e}"[:120]


def ours(cli, path, scratch):
    out = os.path.join(scratch, "ours.bmp")
    if os.path.exists(out):
        os.remove(out)
    try:
        r = subprocess.run([cli, "convert", path, out, "--to", "bmp"], capture_output=True,
                           text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    if r.returncode != 0:
        return None, (r.stderr.strip().splitlines() or ["exit %d" % r.returncode])[-1]
    im = Image.open(out)
    im.load()
    return im.convert("RGB"), ""


def max_difference(a, b):
    if a.size != b.size:
        return None
    extrema = ImageChops.difference(a, b).getextrema()
    return max(hi for _, hi in extrema)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True)
    ap.add_argument("suites", nargs="+", metavar="NAME=FOLDER")
    args = ap.parse_args()

    rows, findings = [], []
    with tempfile.TemporaryDirectory() as scratch:
        for suite in args.suites:
            name, folder = suite.split("=", 1)
            corrupt = name.endswith("!corrupt")
            name = name.removesuffix("!corrupt")
            counts = dict(files=0, agree=0, differ=0, refused=0, both_refuse=0,
                          only_we_read=0, corrupt_refused=0, corrupt_read=0)
            for root, _, files in os.walk(folder):
                for f in sorted(files):
                    path = os.path.join(root, f)
                    rel = os.path.relpath(path, folder)
                    counts["files"] += 1
                    mine, why = ours(args.cli, path, scratch)
                    if corrupt:
                        if mine is None:
                            counts["corrupt_refused"] += 1
                        else:
                            counts["corrupt_read"] += 1
                            findings.append((name, rel, "marked corrupt, but we decode it"))
                        continue
                    ref, wide, ref_why = reference(path, scratch)
                    if mine is None and ref is None:
                        counts["both_refuse"] += 1
                    elif mine is None:
                        counts["refused"] += 1
                        findings.append((name, rel, f"we refuse: {why}"))
                    elif ref is None:
                        counts["only_we_read"] += 1
                        findings.append((name, rel, f"only we read it (reference: {ref_why})"))
                    else:
                        tolerance = 2 if f.lower().endswith((".jpg", ".jpeg")) else (1 if wide else 0)
                        diffs = [d for d in (max_difference(mine, r) for r in ref) if d is not None]
                        if diffs and min(diffs) <= tolerance:
                            counts["agree"] += 1
                        else:
                            counts["differ"] += 1
                            detail = f"size {mine.size} vs {ref[0].size}" if not diffs else \
                                f"max difference {min(diffs)}"
                            findings.append((name, rel, f"differs: {detail}"))
            rows.append((name, corrupt, counts))

    print("| suite | files | agree | differ | we refuse | both refuse | only we read | corrupt: refused | corrupt: read |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, corrupt, c in rows:
        print(f"| {name} | {c['files']} | {c['agree']} | {c['differ']} | {c['refused']} | "
              f"{c['both_refuse']} | {c['only_we_read']} | {c['corrupt_refused']} | {c['corrupt_read']} |")
    if findings:
        print()
        print("| suite | file | finding |")
        print("|---|---|---|")
        for name, rel, what in findings:
            print(f"| {name} | `{rel}` | {what.replace('|', '/')} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
