#!/usr/bin/env bash
# What a pack costs on top of slicing: J1 (1080 x 40000 PNG -> 40 JPEG rows,
# quality 90) sliced, then its slices packed as CBZ and as PDF by the pack
# library (bench/pack_bench.cpp), each timed as the median of BENCH_REPS
# runs; prints (slicing + pack) / slicing per kind (target: at most 1.10).
#
#   bench/pack_bench.sh
#
# Environment (all optional): BENCH_BUILD (default build-bench in the
# repository), BENCH_WORK (inputs, kept), BENCH_REPS (default 5),
# BENCH_NO_BUILD=1 to use the programs already in BENCH_BUILD.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BENCH_BUILD:-$root/build-bench}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
reps="${BENCH_REPS:-5}"

if [ -z "${BENCH_NO_BUILD:-}" ]; then
  echo "Building tamberlo-cli and pack_bench (Release) in $build ..." >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_GUI=OFF \
    -DTAMBERLO_BUILD_TESTS=OFF -DTAMBERLO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target tamberlo-cli pack_bench >/dev/null
fi
cli="$build/src/tamberlo-cli"
packer="$build/bench/pack_bench"

mkdir -p "$work"
/usr/bin/python3 "$here/slice_make_inputs.py" "$work/inputs" >&2
png="$work/inputs/long.png"
slices="$work/pack-slices"
packs="$work/packs"

# The median wall time in seconds of running "$@" $reps times; before each
# run, the folder $1 is emptied.
median() {
  local folder="$1"
  shift
  local times=()
  for _ in $(seq "$reps"); do
    rm -rf "$folder" && mkdir -p "$folder"
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(awk "BEGIN { print $end - $start }")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

slice_time=$(median "$slices" "$cli" slice "$png" --rows 40 --quality 90 --out "$slices" --quiet)
# The slices of the last run stay for the packs.
rm -rf "$slices" && mkdir -p "$slices"
"$cli" slice "$png" --rows 40 --quality 90 --out "$slices" --quiet
mapfile -t files < <(ls "$slices"/* | sort -V)
echo "J1: ${#files[@]} slices, $(du -sh "$slices" | cut -f1), slicing ${slice_time} s (median of $reps)"
for kind in cbz pdf epub; do
  t=$(median "$packs" "$packer" "$kind" "$packs/long.$kind" "${files[@]}")
  mkdir -p "$packs" && "$packer" "$kind" "$packs/long.$kind" "${files[@]}"
  size=$(du -h "$packs/long.$kind" | cut -f1)
  ratio=$(awk "BEGIN { print ($slice_time + $t) / $slice_time }")
  printf '%-4s pack %.3f s (%s): J1 + pack = %.3fx J1\n' "$kind" "$t" "$size" "$ratio"
done
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
