#!/usr/bin/env bash
# The slicing benchmark in one command: installs its dependencies, builds
# tamberlo-cli (Release), generates the inputs, runs every job with every
# peer and the codec floor, then the workflow benchmark (stitching against
# SmartStitch, smart cuts, size budgets, WebP slices, 16-bit sources), prints
# the ratios and peak memory, and writes them with the machine line into
# bench/RESULTS.md.
#
#   bench/run.sh
#
# Environment (all optional):
#   BENCH_BUILD          build folder (default build-bench in the repository)
#   BENCH_NO_INSTALL=1   do not run bench/install-deps.sh
#   BENCH_NO_RESULTS=1   print only; leave bench/RESULTS.md as it is
#   BENCH_PARTS          which benchmarks (default "slice workflow")
#   BENCH_REPS, BENCH_SLOW_REPS, BENCH_JOBS, BENCH_TOOLS, BENCH_WORK
#                        passed on to bench/slice_bench.sh (defaults here:
#                        3 runs per cell, 1 for the long J3 and J4)
#   BENCH_WORKFLOW_JOBS, BENCH_BUDGET, SMARTSTITCH_DIR
#                        passed on to bench/workflow_bench.sh (without
#                        SMARTSTITCH_DIR, a SmartStitch checkout as
#                        bench/peers/README.md says, its row is skipped)
# A full run takes about ten minutes on 2 cores, the first one a minute more
# for the inputs (kept in BENCH_WORK for later runs).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BENCH_BUILD:-$root/build-bench}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
export BENCH_WORK="$work"
export BENCH_REPS="${BENCH_REPS:-3}"
export BENCH_SLOW_REPS="${BENCH_SLOW_REPS:-1}"

[ -n "${BENCH_NO_INSTALL:-}" ] || "$here/install-deps.sh"

echo "Building tamberlo-cli (Release) in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_GUI=OFF \
  -DTAMBERLO_BUILD_TESTS=OFF -DTAMBERLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tamberlo-cli >/dev/null

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
cpu_model="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
load_before="$(load)"

parts="${BENCH_PARTS:-slice workflow}"
mkdir -p "$work"
cells="$work/cells.tsv"
workflow_cells="$work/workflow-cells.tsv"
rm -f "$cells" "$workflow_cells"
if [[ " $parts " == *" slice "* ]]; then
  TAMBERLO_CLI="$build/src/tamberlo-cli" BENCH_TSV="$cells" "$here/slice_bench.sh" >&2
fi
if [[ " $parts " == *" workflow "* ]]; then
  TAMBERLO_CLI="$build/src/tamberlo-cli" BENCH_TSV="$workflow_cells" "$here/workflow_bench.sh" >&2
fi

machine="$(nproc) cores ($cpu_model), $(free -g | awk '/Mem:/ { print $2 }') GiB;"
machine+=" $(. /etc/os-release && echo "$PRETTY_NAME"), $(gcc -dumpfullversion 2>/dev/null | sed 's/^/GCC /'),"
machine+=" Release build; libjpeg-turbo $(version libjpeg62-turbo), libpng $(version libpng16-16),"
machine+=" zlib $(version zlib1g); Pillow $(version python3-pil), libvips $(version libvips42),"
machine+=" GraphicsMagick $(version graphicsmagick), ImageMagick $(version imagemagick-6.q16);"
machine+=" runs per cell (median): $BENCH_REPS, for J3 and J4 $BENCH_SLOW_REPS;"
machine+=" load average before the run $load_before, after $(load); $(date -u '+%Y-%m-%d %H:%M UTC')"

results=()
[ -n "${BENCH_NO_RESULTS:-}" ] || results=("$here/RESULTS.md")
[ -s "$cells" ] && /usr/bin/python3 "$here/report.py" "$cells" "$machine" "${results[@]}"
if [ -s "$workflow_cells" ]; then
  if [ -n "${SMARTSTITCH_DIR:-}" ] && commit="$(git -C "$SMARTSTITCH_DIR" rev-parse --short HEAD 2>/dev/null)"; then
    machine+="; SmartStitch at $commit (SMARTSTITCH_DIR),"
  else
    machine+="; SmartStitch not measured (no SMARTSTITCH_DIR),"
  fi
  machine+=" libwebp $(version libwebp7), python3-numpy $(version python3-numpy)"
  /usr/bin/python3 "$here/workflow_report.py" "$workflow_cells" "$machine" "${results[@]}"
fi
