#!/usr/bin/env bash
# What keeping the colour profile costs: the same slicing job on a source
# with an ICC profile, once as it runs (the profile written into every
# slice) and once with --strip (none written), in alternating rounds, and
# the ratios of the median wall and processor times. The target: at most
# 1.05; on a shared machine the processor time is the steadier figure.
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
#   BENCH_JOBS     which jobs (default "P1 P2 P3")
#   BENCH_WORK     work folder, inputs kept (default ${TMPDIR:-/tmp}/tamberlo-slice-bench)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${TAMBERLO_CLI:-$(dirname "$here")/build-bench/src/tamberlo-cli}"
reps="${BENCH_REPS:-7}"
jobs="${BENCH_JOBS:-P1 P2 P3}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
py=/usr/bin/python3

[ -x "$cli" ] || { echo "profile_bench: no tamberlo-cli at $cli (set TAMBERLO_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "profile_bench: /usr/bin/time is missing" >&2; exit 2; }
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
printf '| job | kept: wall s | --strip: wall s | kept / --strip (wall) | kept: cpu s | --strip: cpu s | kept / --strip (cpu) |\n|---|---|---|---|---|---|---|\n'
out="$work/profile-out"
for job in $jobs; do
  kept="" stripped="" kept_cpu="" stripped_cpu=""
  for ((i = 0; i < reps; i++)); do
    for variant in kept strip; do
      rm -rf "$out" && mkdir -p "$out"
      extra=""
      [ "$variant" = strip ] && extra="--strip"
      eval "/usr/bin/time -f '%e %U %S' -o '$work/profile-time.txt' '$cli' $(command_for $job) --out '$out' --quiet $extra"
      read -r t u k < <(tail -n 1 "$work/profile-time.txt")
      c=$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }')
      if [ "$variant" = kept ]; then kept+="$t "; kept_cpu+="$c "
      else stripped+="$t "; stripped_cpu+="$c "; fi
    done
  done
  k=$(printf '%s\n' $kept | median)
  s=$(printf '%s\n' $stripped | median)
  kc=$(printf '%s\n' $kept_cpu | median)
  sc=$(printf '%s\n' $stripped_cpu | median)
  printf '| %s | %.2f | %.2f | %.3f | %.2f | %.2f | %.3f |\n' "$job" "$k" "$s" \
    "$(awk -v a="$k" -v b="$s" 'BEGIN { print a / b }')" "$kc" "$sc" \
    "$(awk -v a="$kc" -v b="$sc" 'BEGIN { print a / b }')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$out"
