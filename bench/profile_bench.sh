#!/usr/bin/env bash
# What keeping the colour profile costs: the same slicing job on a source
# with an ICC profile, once as it runs (the profile written into every
# slice) and once with --strip (none written), in alternating rounds, and
# the ratio of the median wall times. The target: at most 1.05.
#
#   P1  1080 x 40000 PNG with a profile  -> 40 rows, JPEG quality 90
#   P2  1080 x 40000 JPEG with a profile -> 40 rows, JPEG quality 90
#   P3  the PNG                          -> 40 rows, WebP quality 80
#
# The inputs are the slicing benchmark's (bench/slice_make_inputs.py) with
# the sRGB profile of Pillow's ImageCms added by exiftool (the pixels are
# not re-encoded).
#
# Environment:
#   TAMBERLO_CLI   the tamberlo-cli to measure (default ./build-bench/src/tamberlo-cli;
#                  use a Release build)
#   BENCH_REPS     rounds (default 7)
#   BENCH_WORK     work folder, inputs kept (default ${TMPDIR:-/tmp}/tamberlo-slice-bench)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${TAMBERLO_CLI:-$(dirname "$here")/build-bench/src/tamberlo-cli}"
reps="${BENCH_REPS:-7}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
py=/usr/bin/python3

[ -x "$cli" ] || { echo "profile_bench: no tamberlo-cli at $cli (set TAMBERLO_CLI)" >&2; exit 2; }
command -v exiftool >/dev/null || { echo "profile_bench: exiftool is missing" >&2; exit 2; }
inputs="$work/inputs"
"$py" "$here/slice_make_inputs.py" "$inputs"
icc="$work/srgb.icc"
[ -f "$icc" ] || "$py" -c "from PIL import ImageCms
open('$icc', 'wb').write(ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes())"
for ext in png jpg; do
  [ -f "$inputs/long_icc.$ext" ] ||
    exiftool -q -o "$inputs/long_icc.$ext" "-ICC_Profile<=$icc" "$inputs/long.$ext"
done

command_for() {
  case "$1" in
    P1) echo "slice '$inputs/long_icc.png' --rows 40 --quality 90" ;;
    P2) echo "slice '$inputs/long_icc.jpg' --rows 40 --quality 90" ;;
    P3) echo "slice '$inputs/long_icc.png' --rows 40 --format webp --quality 80" ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "machine: $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg); rounds: $reps"
printf '| job | kept: median wall s | --strip: median wall s | kept / --strip |\n|---|---|---|---|\n'
out="$work/profile-out"
for job in P1 P2 P3; do
  kept="" stripped=""
  for ((i = 0; i < reps; i++)); do
    for variant in kept strip; do
      rm -rf "$out" && mkdir -p "$out"
      extra=""
      [ "$variant" = strip ] && extra="--strip"
      start=$(date +%s.%N)
      eval "'$cli' $(command_for $job) --out '$out' --quiet $extra"
      t=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
      if [ "$variant" = kept ]; then kept+="$t "; else stripped+="$t "; fi
    done
  done
  k=$(printf '%s\n' $kept | median)
  s=$(printf '%s\n' $stripped | median)
  printf '| %s | %.3f | %.3f | %.3f |\n' "$job" "$k" "$s" "$(awk -v a="$k" -v b="$s" 'BEGIN { print a / b }')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$out"
