#!/usr/bin/env bash
# What keeping transparency costs: the same slicing job on a picture with
# alpha and on the same pixels without it, in one run, round after round.
#
#   A1  1080 x 20000 RGB PNG   -> 40 rows, PNG
#   A2  the same colours with alpha (RGBA PNG) -> 40 rows, PNG with alpha
#   A3  the RGB PNG  -> 40 rows, WebP quality 80
#   A4  the RGBA PNG -> 40 rows, WebP quality 80 with alpha
#   A5  the RGBA PNG -> 40 rows, JPEG quality 90 (alpha dropped)
#   A6  the RGB PNG  -> 40 rows, JPEG quality 90
#
#   P1..P4  the codecs alone: Pillow crops the same 40 slices and saves them
#           as PNG (P1 RGB, P2 RGBA) and WebP quality 80 (P3 RGB, P4 RGBA),
#           one process: what the fourth channel costs the encoders
#
# With BENCH_BASE_CLI (a tamberlo-cli built before alpha was kept), A2 is
# also run by it: the same job on the same file with alpha dropped, which
# is the cost of keeping it alone; A2 / A1 adds the fourth byte's decoding,
# compression and writing.
#
# Environment: TAMBERLO_CLI (default ./build/src/tamberlo-cli; use a Release
# build), BENCH_BASE_CLI, BENCH_REPS (default 5), BENCH_WORK (default
# ${TMPDIR:-/tmp}/tamberlo-alpha-bench; the inputs are kept there).
# Needs /usr/bin/python3 with Pillow and /usr/bin/time.
set -euo pipefail

cli="${TAMBERLO_CLI:-./build/src/tamberlo-cli}"
base="${BENCH_BASE_CLI:-}"
reps="${BENCH_REPS:-5}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-alpha-bench}"
[ -x "$cli" ] || { echo "alpha_bench: no tamberlo-cli at $cli (set TAMBERLO_CLI)" >&2; exit 2; }

mkdir -p "$work/inputs"
rgb="$work/inputs/colours.png"
rgba="$work/inputs/transparent.png"
if [ ! -f "$rgb" ] || [ ! -f "$rgba" ]; then
  echo "Generating inputs in $work/inputs ..." >&2
  /usr/bin/python3 - "$rgb" "$rgba" <<'PY'
import random, sys
from PIL import Image, ImageChops, ImageDraw, ImageFilter
W, H = 1080, 20000
rnd = random.Random(7)
small = Image.new("RGB", (9, H // 110))
small.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
               for _ in range(small.width * small.height)])
colours = small.resize((W, H), Image.BICUBIC)
colours = ImageChops.add(colours, Image.effect_noise((W, H), 6).convert("RGB"), 1.0, -128)
# Alpha: soft opaque shapes on a transparent ground, a gradient band, grain.
alpha = Image.new("L", (W, H), 0)
draw = ImageDraw.Draw(alpha)
for _ in range(400):
    x, y = rnd.randrange(W), rnd.randrange(H)
    r = rnd.randrange(30, 200)
    draw.ellipse((x - r, y - r, x + r, y + r), fill=rnd.choice((255, 255, 160)))
alpha = alpha.filter(ImageFilter.GaussianBlur(3))
colours.save(sys.argv[1])
rgba = colours.copy()
rgba.putalpha(alpha)
rgba.save(sys.argv[2])
PY
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# job -> "cli input format options"
declare -A job=(
  [A1]="$cli|$rgb|png|"
  [A2]="$cli|$rgba|png|"
  [A3]="$cli|$rgb|webp|--quality 80"
  [A4]="$cli|$rgba|webp|--quality 80"
  [A5]="$cli|$rgba|jpg|--quality 90"
  [A6]="$cli|$rgb|jpg|--quality 90"
)
order=(A1 A2 A3 A4 A5 A6 P1 P2 P3 P4)
job[P1]="pillow|$rgb|png|"
job[P2]="pillow|$rgba|png|"
job[P3]="pillow|$rgb|webp|"
job[P4]="pillow|$rgba|webp|"
pillow_slices='
import sys
from PIL import Image
im = Image.open(sys.argv[1]); im.load()
w, h = im.size
for r in range(40):
    top, bottom = h * r // 40, h * (r + 1) // 40
    piece = im.crop((0, top, w, bottom))
    name = "%s/s_%d.%s" % (sys.argv[3], r + 1, sys.argv[2])
    piece.save(name, quality=80) if sys.argv[2] == "webp" else piece.save(name)
'
if [ -n "$base" ]; then
  job[A2base]="$base|$rgba|png|"
  order=(A1 A2 A2base A3 A4 A5 A6 P1 P2 P3 P4)
fi

declare -A times=() cpus=()
out="$work/out"
for ((i = 0; i < reps; i++)); do
  for name in "${order[@]}"; do
    IFS='|' read -r exe input format options <<<"${job[$name]}"
    rm -rf "$out" && mkdir -p "$out"
    if [ "$exe" = pillow ]; then
      /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
        /usr/bin/python3 -c "$pillow_slices" "$input" "$format" "$out"
    else
      # shellcheck disable=SC2086
      /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
        "$exe" slice "$input" --rows 40 --format "$format" $options --out "$out" --quiet
    fi
    read -r t u k < "$work/time.txt"
    times[$name]+="$t "
    cpus[$name]+="$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }') "
  done
done
rm -rf "$out"

echo "machine: $(nproc) cores, load before the last round: $(cut -d' ' -f1-3 /proc/loadavg); runs per job: $reps (median)"
printf '| job | median wall s | median cpu s |\n|---|---|---|\n'
declare -A wall=() cpu=()
for name in "${order[@]}"; do
  wall[$name]="$(printf '%s\n' ${times[$name]} | median)"
  cpu[$name]="$(printf '%s\n' ${cpus[$name]} | median)"
  printf '| %s | %s | %s |\n' "$name" "${wall[$name]}" "${cpu[$name]}"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo
echo "PNG, alpha kept / same pixels without alpha (A2 / A1): wall $(ratio "${wall[A2]}" "${wall[A1]}"), cpu $(ratio "${cpu[A2]}" "${cpu[A1]}")"
echo "WebP, alpha kept / same pixels without alpha (A4 / A3): wall $(ratio "${wall[A4]}" "${wall[A3]}"), cpu $(ratio "${cpu[A4]}" "${cpu[A3]}")"
echo "Pillow's codecs alone, RGBA / RGB: PNG (P2 / P1) cpu $(ratio "${cpu[P2]}" "${cpu[P1]}"), WebP (P4 / P3) cpu $(ratio "${cpu[P4]}" "${cpu[P3]}")"
echo "JPEG, alpha source / RGB source (A5 / A6): wall $(ratio "${wall[A5]}" "${wall[A6]}"), cpu $(ratio "${cpu[A5]}" "${cpu[A6]}")"
if [ -n "$base" ]; then
  echo "PNG, alpha kept / alpha dropped by the earlier build (A2 / A2base): wall $(ratio "${wall[A2]}" "${wall[A2base]}"), cpu $(ratio "${cpu[A2]}" "${cpu[A2base]}")"
fi
