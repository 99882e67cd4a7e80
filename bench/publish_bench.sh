#!/usr/bin/env bash
# The publishing options' costs, each as a ratio within one run:
#   dedupe:  40 overlapping 1170 x 2532 phone screenshots (PNG) stitched with
#            --dedupe against plain --stitch of the same frames, both cut
#            into rows of 1280 as JPEG quality 90: time ratio (target at most
#            1.5) and each one's peak memory (target under 64 MiB for
#            --dedupe), max RSS from /usr/bin/time -v;
#   webtoon: --preset webtoon-canvas on a 1600 x 30000 PNG: time, JPEG
#            encodes per slice (counted by the count_encodes.c shim) and the
#            total size of the slices;
#   pack:    J1 (1080 x 40000 PNG -> 40 rows, JPEG quality 90) with
#            --pack cbz and --pack pdf through tamberlo-cli against J1
#            without a pack (target at most 1.10).
# Every figure is the median of BENCH_REPS runs (default 3), the jobs taken
# in turn within each round so that a change in the machine's load reaches
# both sides of a ratio alike.
#
#   bench/publish_bench.sh
#
# Environment (all optional): BENCH_BUILD (default build-release in the
# repository: Release, no sanitizers), BENCH_WORK (inputs, kept), BENCH_REPS,
# BENCH_NO_BUILD=1 to use the tamberlo-cli already in BENCH_BUILD.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BENCH_BUILD:-$root/build-release}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-publish-bench}"
reps="${BENCH_REPS:-3}"

if [ -z "${BENCH_NO_BUILD:-}" ]; then
  echo "Building tamberlo-cli (Release) in $build ..." >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_SANITIZE=OFF \
    -DTAMBERLO_BUILD_BENCH=ON -DTAMBERLO_BUILD_GUI=OFF -DTAMBERLO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target tamberlo-cli >/dev/null
fi
cli="$build/src/tamberlo-cli"
mkdir -p "$work"
shim="$work/count_encodes.so"
cc -shared -fPIC -O2 -o "$shim" "$here/count_encodes.c" -ldl

# Inputs: PPM made by Python, turned into PNG by netpbm; J1 by the slicing
# benchmark's generator.
/usr/bin/python3 "$here/publish_make_inputs.py" "$work" >&2
for ppm in "$work"/frames/*.ppm "$work/webtoon.ppm"; do
  png="${ppm%.ppm}.png"
  [ -f "$png" ] || { pnmtopng "$ppm" >"$png.part" && mv "$png.part" "$png"; }
done
/usr/bin/python3 "$here/slice_make_inputs.py" "$work/inputs" >&2
mapfile -t frames < <(ls "$work"/frames/*.png | sort)

# run NAME OUT COMMAND...: one timed run into the emptied folder OUT; appends
# "NAME wall_s maxrss_kib cpu_s" to $work/times (cpu: user + system, the
# steadier figure on a machine shared with other work).
run() {
  local name="$1" out="$2"
  shift 2
  rm -rf "$out" && mkdir -p "$out"
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt"
  local wall rss cpu
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                     for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { print s }' "$work/time.txt")
  echo "$name $wall $rss $cpu" >>"$work/times"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
col() { awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/times" | median; }

rm -f "$work/times"
stitch=(--stitch --row-height 1280 --format jpg --quality 90 --quiet)
j1=("$work/inputs/long.png" --rows 40 --quality 90 --quiet)
for round in $(seq "$reps"); do
  echo "round $round of $reps" >&2
  run plain "$work/out-plain" "$cli" slice "${frames[@]}" "${stitch[@]}" --out "$work/out-plain"
  run dedupe "$work/out-dedupe" "$cli" slice "${frames[@]}" "${stitch[@]}" --dedupe \
    --out "$work/out-dedupe"
  run webtoon "$work/out-webtoon" env LD_PRELOAD="$shim" "$cli" slice "$work/webtoon.png" \
    --preset webtoon-canvas --out "$work/out-webtoon"
  encodes=$(awk '/^jpeg encodes:/ { print $3 }' "$work/stderr.txt")
  run j1 "$work/out-j1" "$cli" slice "${j1[@]}" --out "$work/out-j1"
  run j1-cbz "$work/out-cbz" "$cli" slice "${j1[@]}" --pack cbz --out "$work/out-cbz"
  run j1-pdf "$work/out-pdf" "$cli" slice "${j1[@]}" --pack pdf --out "$work/out-pdf"
done

# The rows of the JPEG slices in a folder, all together.
rows_of() { identify -format '%h\n' "$1"/*.JPG | awk '{ s += $1 } END { print s }'; }
webtoon_slices=$(ls "$work/out-webtoon" | wc -l)
printf 'dedupe: 40 frames of 1170 x 2532 PNG, rows of 1280, JPEG q90 (median of %s)\n' "$reps"
printf '  plain --stitch     %6.2f s wall  %6.2f s cpu  %4d MiB  %d rows, %d slices\n' \
  "$(col plain 2)" "$(col plain 4)" "$(($(col plain 3) / 1024))" "$(rows_of "$work/out-plain")" \
  "$(ls "$work/out-plain" | wc -l)"
printf '  --stitch --dedupe  %6.2f s wall  %6.2f s cpu  %4d MiB  %d rows, %d slices\n' \
  "$(col dedupe 2)" "$(col dedupe 4)" "$(($(col dedupe 3) / 1024))" \
  "$(rows_of "$work/out-dedupe")" "$(ls "$work/out-dedupe" | wc -l)"
awk -v a="$(col dedupe 2)" -v b="$(col plain 2)" -v c="$(col dedupe 4)" -v d="$(col plain 4)" \
  'BEGIN { printf "  dedupe / plain: wall %.2f, cpu %.2f (target at most 1.5)\n", a / b, c / d }'
printf 'webtoon-canvas on a 1600 x 30000 PNG: %.2f s wall, %.2f s cpu, %d MiB, %d slices, %s JPEG encodes (%.2f a slice), %s in all\n' \
  "$(col webtoon 2)" "$(col webtoon 4)" "$(($(col webtoon 3) / 1024))" "$webtoon_slices" "$encodes" \
  "$(awk -v e="$encodes" -v s="$webtoon_slices" 'BEGIN { print e / s }')" \
  "$(du -ch "$work"/out-webtoon/* | tail -1 | cut -f1)"
for kind in cbz pdf; do
  awk -v a="$(col "j1-$kind" 2)" -v b="$(col j1 2)" -v c="$(col "j1-$kind" 4)" \
    -v d="$(col j1 4)" -v k="$kind" -v m="$(col "j1-$kind" 3)" \
    'BEGIN { printf "J1 --pack %s: wall %.2f s against %.2f s without (%.3fx), cpu %.2f s against %.2f s (%.3fx; target at most 1.10), %d MiB\n",
             k, a, b, a / b, c, d, c / d, m / 1024 }'
done
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
