#!/usr/bin/env bash
# The workflow benchmark: what the slicing options beyond the plain grid
# cost, and WebP slices and 16-bit sources against the tools users would
# pick instead, in one run. Each comparison is a job with two or three
# tools, run round after round; the cells are medians.
#
#   comic   60 comic pages of 800 x 2000 (JPEG) stitched and cut into
#           1000-pixel slices at quiet rows, JPEG quality 90:
#           tamberlo-cli slice --stitch --natural-order --smart  vs
#           SmartStitch's console version (-sh 1000 -t .jpg -lq 90)
#   smart   J1 (1080 x 40000 PNG -> 40 rows, JPEG q90) with and without --smart
#   budget  J2 (the same as JPEG) with and without --max-size BENCH_BUDGET
#   webp    the PNG -> 40 rows, WebP quality 80: tamberlo-cli vs Pillow
#           (crop + save, two worker processes) vs cwebp once per pre-cut
#           slice (PPM), two at a time
#   depth   J1 from the PNG at 16 bits per sample vs the same at 8 bits
#
# Environment:
#   TAMBERLO_CLI   the tamberlo-cli to measure (a Release build)
#   BENCH_REPS     runs per cell, median taken (default 3)
#   BENCH_WORK     work folder; generated inputs are kept there
#   BENCH_WORKFLOW_JOBS  which jobs (default "comic smart budget webp depth")
#   BENCH_BUDGET   the --max-size of the budget job (default 150K: below the
#                  size most of J2's slices take at quality 90)
#   BENCH_TSV      also write every cell to this file (job, tool, wall s,
#                  cpu s, peak MiB; "skipped" and the reason for a peer that
#                  is not there)
#   SMARTSTITCH_DIR  a checkout of SmartStitch for the comic job (see
#                  bench/peers/README.md); without it that row is skipped
#
# Nothing is fetched at run time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${TAMBERLO_CLI:-./build/src/tamberlo-cli}"
reps="${BENCH_REPS:-3}"
tsv="${BENCH_TSV:-}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
jobs="${BENCH_WORKFLOW_JOBS:-comic smart budget webp depth}"
budget="${BENCH_BUDGET:-150K}"
py=/usr/bin/python3

[ -x "$cli" ] || { echo "workflow_bench: no tamberlo-cli at $cli (set TAMBERLO_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "workflow_bench: /usr/bin/time is missing" >&2; exit 2; }
cli="$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")"

inputs="$work/inputs"
mkdir -p "$inputs"
echo "Generating inputs in $inputs (kept for later runs) ..." >&2
"$py" "$here/slice_make_inputs.py" "$inputs"
"$py" "$here/workflow_make_inputs.py" "$inputs" "$inputs/long.png"
png="$inputs/long.png"
jpg="$inputs/long.jpg"
png16="$inputs/long16.png"
if [ ! -s "$png16" ]; then
  # The same pixels at 16 bits per sample (each value v as v * 257).
  pngtopam "$png" | pamdepth 65535 | pnmtopng > "$png16.part" && mv "$png16.part" "$png16"
fi
comic="$inputs/comic"
# (An absolute path: SmartStitch runs in its output folder.)
[ -d "${SMARTSTITCH_DIR:-}" ] && SMARTSTITCH_DIR="$(cd "$SMARTSTITCH_DIR" && pwd)"
smartstitch="${SMARTSTITCH_DIR:+$SMARTSTITCH_DIR/SmartStitchConsole.py}"

tools_of() {
  case "$1" in
    comic) echo "tamberlo smartstitch" ;;
    smart|budget) echo "plain option" ;;
    webp) echo "tamberlo pillow cwebp" ;;
    depth) echo "8-bit 16-bit" ;;
  esac
}

# The command line of one tool for one job, writing into $out.
command_for() {
  local tool="$1" job="$2" out="$3"
  case "$job:$tool" in
    comic:tamberlo) echo "'$cli' slice '$comic'/*.jpg --stitch --natural-order --row-height 1000 --smart --format jpg --quality 90 --out '$out' --quiet" ;;
    # SmartStitch writes into "<input> [stitched]" and its log folder into
    # the working directory.
    comic:smartstitch) echo "cd '$out' && PYTHONPATH='$here/peers/stubs' $py '$smartstitch' -i '$comic' -sh 1000 -t .jpg -lq 90 >/dev/null && mv '$comic [stitched]' '$out/stitched'" ;;
    smart:plain) echo "'$cli' slice '$png' --rows 40 --quality 90 --out '$out' --quiet" ;;
    smart:option) echo "'$cli' slice '$png' --rows 40 --quality 90 --smart --out '$out' --quiet" ;;
    budget:plain) echo "'$cli' slice '$jpg' --rows 40 --quality 90 --out '$out' --quiet" ;;
    budget:option) echo "'$cli' slice '$jpg' --rows 40 --quality 90 --max-size $budget --out '$out'" ;;
    webp:tamberlo) echo "'$cli' slice '$png' --rows 40 --format webp --quality 80 --out '$out' --quiet" ;;
    webp:pillow) echo "$py '$here/webp_pillow.py' '$out' 40 80 2 '$png'" ;;
    webp:cwebp) echo "cd '$inputs/webp-cut' && printf '%s\n' s*.ppm | xargs -P 2 -I{} cwebp -quiet -q 80 {} -o '$out/{}.webp'" ;;
    depth:8-bit) echo "'$cli' slice '$png' --rows 40 --quality 90 --out '$out' --quiet" ;;
    depth:16-bit) echo "'$cli' slice '$png16' --rows 40 --quality 90 --out '$out' --quiet" ;;
  esac
}

# Why a peer cannot run, or nothing when it can.
missing() {
  case "$1" in
    smartstitch)
      if [ -z "${SMARTSTITCH_DIR:-}" ]; then
        echo "SMARTSTITCH_DIR is not set"
      elif [ ! -f "$smartstitch" ]; then
        echo "no SmartStitchConsole.py in SMARTSTITCH_DIR"
      elif ! "$py" -c "import PIL, numpy, natsort" 2>/dev/null; then
        echo "python3-pil, python3-numpy or python3-natsort is missing"
      fi ;;
  esac
}

have() {
  case "$1" in
    pillow) "$py" -c "from PIL import features; assert features.check('webp')" 2>/dev/null ;;
    cwebp) command -v cwebp >/dev/null ;;
    *) return 0 ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| job | tool | median wall s | median cpu s | peak MiB | files |\n|---|---|---|---|---|---|\n'
out="$work/out-workflow"
for job in $jobs; do
  declare -A times=() cpus=() mems=() state=() files=()
  for tool in $(tools_of "$job"); do
    why="$(missing "$tool")"
    if [ -n "$why" ]; then
      state[$tool]="skipped: $why"
    elif have "$tool"; then
      state[$tool]=ok
    else
      state[$tool]="n/a"
    fi
  done
  for ((i = 0; i < reps; i++)); do
    for tool in $(tools_of "$job"); do
      [ "${state[$tool]}" = ok ] || continue
      rm -rf "$out" "$comic [stitched]" && mkdir -p "$out"
      if ! /usr/bin/time -f '%e %M %U %S' -o "$work/time.txt" \
           bash -c "$(command_for "$tool" "$job" "$out")" >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "workflow_bench: $tool $job failed: $(tail -n 2 "$work/stderr.txt")" >&2
        state[$tool]=failed; continue
      fi
      [ "$job:$tool" = budget:option ] && echo "budget: $(tail -n 1 "$work/stdout.txt")" >&2
      files[$tool]=$(find "$out" -type f \( -iname '*.jpg' -o -iname '*.webp' \) | wc -l)
      read -r t m u k < <(tail -n 1 "$work/time.txt")
      times[$tool]+="$t "; mems[$tool]+="$m "
      cpus[$tool]+="$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }') "
    done
  done
  for tool in $(tools_of "$job"); do
    case "${state[$tool]}" in
      n/a) continue ;;
      skipped:*)
        printf '| %s | %s | %s | - | - | - |\n' "$job" "$tool" "${state[$tool]}"
        [ -n "$tsv" ] && printf '%s\t%s\tskipped\t%s\t-\n' "$job" "$tool" "${state[$tool]#skipped: }" >> "$tsv"
        continue ;;
      failed) wall=failed; cpu=-; peak=- ;;
      *)
        wall="$(printf '%s\n' ${times[$tool]} | median)"
        cpu="$(printf '%s\n' ${cpus[$tool]} | median)"
        peak="$(printf '%s\n' ${mems[$tool]} | sort -g | tail -n 1 | awk '{ printf "%.0f", $1 / 1024 }')"
        ;;
    esac
    printf '| %s | %s | %s | %s | %s | %s |\n' "$job" "$tool" "$wall" "$cpu" "$peak" "${files[$tool]:-0}"
    [ -n "$tsv" ] && printf '%s\t%s\t%s\t%s\t%s\n' "$job" "$tool" "$wall" "$cpu" "$peak" >> "$tsv"
  done
  unset times cpus mems state files
done
rm -rf "$out" "$comic [stitched]"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
