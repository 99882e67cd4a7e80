#!/usr/bin/env bash
# Times tamberlo-cli convert against the tools a user would pick instead, on
# one photo-like 1080 x 40000 picture held as JPEG (quality 92), PNG and BMP:
#
#   JPEG -> BMP          tamberlo-cli convert  vs  djpeg -bmp
#   PNG  -> BMP          tamberlo-cli convert  vs  a bare libpng decode (nothing
#                        written; compiled here), and vs pngtopnm
#   BMP  -> JPEG q90     tamberlo-cli convert  vs  cjpeg -optimize -quality 90
#
# and prints each ratio (ours / theirs; median wall time, and processor time)
# beside its target: decoding
# to BMP within 1.3x of the bare decoder, JPEG encoding within 1.15x of cjpeg.
# Every command but the bare PNG decode writes its output file.
#
# Usage (from the repository root, after a Release build):
#   TAMBERLO_CLI=build-rel/src/tamberlo-cli bench/convert_bench.sh
# TAMBERLO_CLI defaults to ./build/src/tamberlo-cli. BENCH_RUNS (default 5)
# sets the runs per command; BENCH_DIR keeps the pictures in a folder of your
# choice between runs (default: a temporary folder removed at the end).
# Needs /usr/bin/python3 with Pillow, djpeg, cjpeg and pngtopnm (and cc with
# libpng's headers for the bare decoder); uses
# hyperfine when installed, else the median of the runs timed here.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${TAMBERLO_CLI:-./build/src/tamberlo-cli}"
runs="${BENCH_RUNS:-5}"
width=1080
height=40000

die() { echo "convert_bench: $*" >&2; exit 1; }

[[ -x "$cli" ]] || die "no tamberlo-cli at '$cli' (set TAMBERLO_CLI)"
cli="$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")"
for tool in djpeg cjpeg pngtopnm /usr/bin/python3; do
  command -v "$tool" >/dev/null || die "'$tool' is needed"
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || die "Pillow is needed by /usr/bin/python3"
if grep -qa __asan_init "$cli"; then
  echo "convert_bench: warning: $cli is built with AddressSanitizer; time a Release build" >&2
fi

if [[ -n "${BENCH_DIR:-}" ]]; then
  work="$BENCH_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

# The picture: smooth blobs and gradients under fine grain, so that the JPEG
# and PNG encoders face the kind of data a photograph gives them.
if [[ ! -s photo.png || ! -s photo.jpg || ! -s photo.bmp ]]; then
  echo "Making a ${width} x ${height} picture in $work ..."
  /usr/bin/python3 - "$width" "$height" <<'EOF'
import sys
from PIL import Image, ImageChops

w, h = int(sys.argv[1]), int(sys.argv[2])

def channel(gradient, blob_sigma, grain_sigma):
    blobs = Image.effect_noise((w // 32, h // 32), blob_sigma).resize((w, h), Image.BICUBIC)
    mixed = Image.blend(blobs, gradient, 0.45)
    grain = Image.effect_noise((w, h), grain_sigma)  # centred on 128
    return ImageChops.add(mixed, grain, scale=1.0, offset=-128)

down = Image.linear_gradient("L").resize((w, h))
across = Image.linear_gradient("L").rotate(90).resize((w, h))
diagonal = ImageChops.blend(down, across, 0.5)
picture = Image.merge("RGB", (channel(down, 70, 10), channel(across, 60, 8), channel(diagonal, 80, 12)))
picture.save("photo.png")
picture.save("photo.jpg", quality=92)
picture.save("photo.bmp")
EOF
fi
ls -l photo.png photo.jpg photo.bmp | awk '{printf "  %-10s %12d bytes\n", $NF, $5}'

# The bare PNG decoder (bench/png_bare_decode.c): libpng reading every row
# into one block, nothing written. Built here when a C compiler and libpng's
# headers are at hand.
cc -O2 -o png_bare_decode "$here/png_bare_decode.c" -lpng 2>/dev/null ||
  echo "convert_bench: no C compiler or libpng headers; PNG is timed against pngtopnm only" >&2

# measure NAME COMMAND: prints "WALL CPU", the median wall time of $runs runs
# and the processor time (user + system) per run, in seconds.
measure() {
  local name="$1" command="$2"
  if [[ -z "${BENCH_NO_HYPERFINE:-}" ]] && command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$name.json" "$command" \
      >/dev/null 2>"$name.err" || { cat "$name.err" >&2; die "hyperfine failed: $command"; }
    /usr/bin/python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
print(r["median"], r["user"] + r["system"])' "$name.json"
  else
    bash -c "$command" >/dev/null  # warm-up
    for ((i = 0; i < runs; i++)); do
      /usr/bin/time -f "%e %U %S" -a -o "$name.times" bash -c "$command" >/dev/null
    done
    /usr/bin/python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
print(statistics.median(r[0] for r in rows), statistics.median(r[1] + r[2] for r in rows))' "$name.times"
    rm -f "$name.times"
  fi
}

failed=0
compare() {
  local label="$1" target="$2" ours="$3" theirs="$4"
  bash -c "$ours" || die "failed: $ours"
  bash -c "$theirs" >/dev/null || die "failed: $theirs"
  local m_ours m_theirs
  m_ours=$(measure "ours_${label// /_}" "$ours")
  m_theirs=$(measure "theirs_${label// /_}" "$theirs")
  local verdict
  verdict=$(/usr/bin/python3 -c "
wo, co = map(float, '$m_ours'.split())
wt, ct = map(float, '$m_theirs'.split())
r = wo / wt
print('%-16s wall %6.3f / %6.3f s = %5.2f   cpu %6.3f / %6.3f s = %5.2f   target %.2f  %s'
      % ('$label', wo, wt, r, co, ct, co / ct, $target, 'met' if r <= $target else 'MISSED'))")
  echo "$verdict"
  [[ "$verdict" == *MISSED ]] && failed=1
  return 0
}

echo "ours / theirs, $runs runs each (tamberlo-cli: $cli); the target applies to the wall ratio,"
echo "the processor-time ratio is the steadier figure on a busy machine"
compare "JPEG to BMP" 1.30 \
  "'$cli' convert photo.jpg ours_jpg.bmp --to bmp" \
  "djpeg -bmp -outfile theirs_jpg.bmp photo.jpg"
# Same decoder underneath: the pixel rows must agree byte for byte.
if cmp -s <(tail -c +55 ours_jpg.bmp) <(tail -c +55 theirs_jpg.bmp); then
  echo "                 (JPEG to BMP: pixel rows identical to djpeg's)"
else
  echo "                 (JPEG to BMP: pixel rows DIFFER from djpeg's)"
fi
if [[ -x ./png_bare_decode ]]; then
  compare "PNG to BMP" 1.30 \
    "'$cli' convert photo.png ours_png.bmp --to bmp" \
    "./png_bare_decode photo.png"
fi
compare "PNG to BMP (pnm)" 1.30 \
  "'$cli' convert photo.png ours_png.bmp --to bmp" \
  "pngtopnm photo.png > theirs_png.ppm"
compare "BMP to JPEG q90" 1.15 \
  "'$cli' convert photo.bmp ours.jpg --to jpg --quality 90" \
  "cjpeg -optimize -quality 90 -outfile theirs.jpg photo.bmp"
exit "$failed"
