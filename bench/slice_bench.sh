#!/usr/bin/env bash
# Slices the same generated images with tamberlo-cli and with the tools
# users would pick instead (ImageMagick, GraphicsMagick, libvips, Pillow),
# in one run, and prints wall-time medians, ratios and peak memory.
#
#   J1  1080 x 40000 PNG  -> 40 rows, JPEG quality 90
#   J2  1080 x 40000 JPEG -> 40 rows, JPEG quality 90
#   J3  1080 x 40000 PNG  -> 40 rows x 2 columns, PNG
#   J4  20 JPEGs of 1080 x 8000 -> 8 rows each, JPEG quality 90
#   J5  J1 with a left-right mirror and grey
#
# Beside the tools, J1 and J2 time the codec floor ("floor"): one bare decode
# of the source (libpng into one block for the PNG, djpeg for the JPEG), then
# its pixels encoded with cjpeg -optimize -quality 90 as two halves by two
# processes at once.
#
# Environment:
#   TAMBERLO_CLI   the tamberlo-cli to measure (default ./build/src/tamberlo-cli;
#                  use a Release build)
#   BENCH_REPS     runs per tool and job, median taken (default 3)
#   BENCH_SLOW_REPS  the same for J3 and J4, which take much longer (default
#                  BENCH_REPS)
#   BENCH_WORK     work folder; the generated inputs are kept there between
#                  runs (default ${TMPDIR:-/tmp}/tamberlo-slice-bench)
#   BENCH_JOBS     which jobs (default "J1 J2 J3 J4 J5")
#   BENCH_TOOLS    which tools (default "tamberlo floor pillow vips gm im")
#   BENCH_TSV      also write every cell to this file, one line each:
#                  job, tool, median wall s, median cpu s, peak MiB
#
# Needs /usr/bin/python3 with Pillow and /usr/bin/time; the peers and the
# floor are skipped when missing (bench/install-deps.sh installs them all).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${TAMBERLO_CLI:-./build/src/tamberlo-cli}"
reps="${BENCH_REPS:-3}"
slow_reps="${BENCH_SLOW_REPS:-$reps}"
tsv="${BENCH_TSV:-}"
work="${BENCH_WORK:-${TMPDIR:-/tmp}/tamberlo-slice-bench}"
jobs="${BENCH_JOBS:-J1 J2 J3 J4 J5}"
tools="${BENCH_TOOLS:-tamberlo floor pillow vips gm im}"
py=/usr/bin/python3

[ -x "$cli" ] || { echo "slice_bench: no tamberlo-cli at $cli (set TAMBERLO_CLI)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "slice_bench: /usr/bin/time is missing" >&2; exit 2; }
cli="$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")"

mkdir -p "$work"
inputs="$work/inputs"
echo "Generating inputs in $inputs (kept for later runs) ..." >&2
"$py" "$here/slice_make_inputs.py" "$inputs"
png="$inputs/long.png"
jpg="$inputs/long.jpg"
batch=("$inputs"/batch/b*.jpg)
halves=("$inputs/long_top.ppm" "$inputs/long_bottom.ppm")

# The floor's bare PNG decoder, built here.
bare_png="$work/png_bare_decode"
if [ ! -x "$bare_png" ] || [ "$here/png_bare_decode.c" -nt "$bare_png" ]; then
  cc -O2 -o "$bare_png" "$here/png_bare_decode.c" -lpng 2>/dev/null || rm -f "$bare_png"
fi

# Debian's ImageMagick policy refuses images over 16K pixels high.
policy="$work/im-policy"
mkdir -p "$policy"
cat > "$policy/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="256KP"/>
  <policy domain="resource" name="height" value="256KP"/>
  <policy domain="resource" name="area" value="8GP"/>
  <policy domain="resource" name="disk" value="32GiB"/>
</policymap>
XML

have() {
  case "$1" in
    tamberlo) return 0 ;;
    pillow) "$py" -c "import PIL" 2>/dev/null ;;
    vips) command -v vips >/dev/null ;;
    gm) command -v gm >/dev/null ;;
    im) [ -x /usr/bin/convert ] && /usr/bin/convert -version 2>/dev/null | grep -q ImageMagick ;;
    floor) [ -x "$bare_png" ] && command -v djpeg >/dev/null && command -v cjpeg >/dev/null ;;
  esac
}

expected_files() {
  [ "$2" = floor ] && { echo 2; return; }
  case "$1" in J1|J2|J5) echo 40 ;; J3) echo 80 ;; J4) echo 160 ;; esac
}

# The command line of one tool for one job, writing into $out.
command_for() {
  local tool="$1" job="$2" out="$3" in="$png"
  [ "$job" = J2 ] && in="$jpg"
  local dz="container=fs,tile_size=1080,overlap=0,depth=one,suffix=.jpg[Q=90]"
  local encode_halves="(cjpeg -optimize -quality 90 -outfile '$out/top.jpg' '${halves[0]}' &
    cjpeg -optimize -quality 90 -outfile '$out/bottom.jpg' '${halves[1]}' & wait)"
  case "$tool:$job" in
    floor:J1) echo "'$bare_png' '$png' >/dev/null && $encode_halves" ;;
    floor:J2) echo "djpeg -outfile /dev/null '$jpg' && $encode_halves" ;;
    floor:*) ;;

    tamberlo:J1|tamberlo:J2) echo "'$cli' slice '$in' --rows 40 --quality 90 --out '$out' --quiet" ;;
    tamberlo:J3) echo "'$cli' slice '$in' --rows 40 --cols 2 --format png --out '$out' --quiet" ;;
    tamberlo:J4) echo "'$cli' slice ${batch[*]} --rows 8 --quality 90 --out '$out' --quiet" ;;
    tamberlo:J5) echo "'$cli' slice '$in' --rows 40 --quality 90 --flip-h --grey --out '$out' --quiet" ;;

    pillow:J1|pillow:J2) echo "$py '$here/slice_pillow.py' '$out' 40 1 jpg 90 0 0 '$in'" ;;
    pillow:J3) echo "$py '$here/slice_pillow.py' '$out' 40 2 png 0 0 0 '$in'" ;;
    pillow:J4) echo "$py '$here/slice_pillow.py' '$out' 8 1 jpg 90 0 0 ${batch[*]}" ;;
    pillow:J5) echo "$py '$here/slice_pillow.py' '$out' 40 1 jpg 90 1 1 '$in'" ;;

    vips:J1|vips:J2) echo "vips grid '$in' '$out/t.dz[$dz]' 1000 40 1" ;;
    vips:J3) echo "vips copy '$in' '$out/whole.v' && for r in \$(seq 0 39); do for c in 0 1; do" \
                  "vips crop '$out/whole.v' '$out/s_'\${r}_\${c}'.png' \$((c * 540)) \$((r * 1000)) 540 1000 || exit 1;" \
                  "done; done; rm -f '$out/whole.v'" ;;
    vips:J4) echo "for f in ${batch[*]}; do b=\$(basename \$f .jpg);" \
                  "vips grid \$f '$out/'\$b'.dz[$dz]' 1000 8 1 || exit 1; done" ;;
    vips:J5) echo "vips flip '$in' '$out/f.v' horizontal && vips colourspace '$out/f.v' '$out/g.v' b-w &&" \
                  "vips grid '$out/g.v' '$out/t.dz[$dz]' 1000 40 1 && rm -f '$out/f.v' '$out/g.v'" ;;

    gm:J1|gm:J2) echo "gm convert '$in' -crop 1080x1000 +adjoin -quality 90 '$out/out_%d.jpg'" ;;
    gm:J3) echo "gm convert '$in' -crop 540x1000 +adjoin '$out/out_%d.png'" ;;
    gm:J4) echo "for f in ${batch[*]}; do b=\$(basename \$f .jpg);" \
                "gm convert \$f -crop 1080x1000 +adjoin -quality 90 '$out/'\$b'_%d.jpg' || exit 1; done" ;;
    gm:J5) echo "gm convert '$in' -flop -colorspace Gray -crop 1080x1000 +adjoin -quality 90 '$out/out_%d.jpg'" ;;

    im:J1|im:J2) echo "/usr/bin/convert '$in' -crop 1080x1000 +repage -quality 90 '$out/out_%d.jpg'" ;;
    im:J3) echo "/usr/bin/convert '$in' -crop 540x1000 +repage '$out/out_%d.png'" ;;
    im:J4) echo "for f in ${batch[*]}; do b=\$(basename \$f .jpg);" \
                "/usr/bin/convert \$f -crop 1080x1000 +repage -quality 90 '$out/'\$b'_%d.jpg' || exit 1; done" ;;
    im:J5) echo "/usr/bin/convert '$in' -flop -colorspace Gray -crop 1080x1000 +repage -quality 90 '$out/out_%d.jpg'" ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cpu_model="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "machine: $(nproc) cores, $cpu_model, $(free -g | awk '/Mem:/ { print $2 }') GiB; load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tamberlo-cli: $cli; runs per cell: $reps, J3 and J4: $slow_reps (median)"
echo
printf '| job | tool | median wall s | median cpu s | peak MiB | output MB | tamberlo / tool (wall) | tamberlo / tool (bytes) |\n|---|---|---|---|---|---|---|---|\n'

out="$work/out"
for job in $jobs; do
  declare -A wall=() cpu=() peak=() times=() cpus=() mems=() state=() bytes=()
  runs="$reps"
  case "$job" in J3|J4) runs="$slow_reps" ;; esac
  for tool in $tools; do
    cmd="$(command_for "$tool" "$job" "$out")"
    if ! have "$tool" || [ -z "$cmd" ]; then state[$tool]="n/a"; else state[$tool]="ok"; fi
  done
  # Round after round, every tool once per round: a disturbance on a busy
  # machine then falls on all of them alike instead of on one tool's runs.
  for ((i = 0; i < runs; i++)); do
    for tool in $tools; do
      [ "${state[$tool]}" = ok ] || continue
      cmd="$(command_for "$tool" "$job" "$out")"
      rm -rf "$out" && mkdir -p "$out"
      if ! MAGICK_CONFIGURE_PATH="$policy" /usr/bin/time -f '%e %M %U %S' -o "$work/time.txt" \
           bash -c "$cmd" >/dev/null 2>"$work/stderr.txt"; then
        echo "slice_bench: $tool $job failed: $(tail -n 2 "$work/stderr.txt")" >&2
        state[$tool]="failed"; continue
      fi
      count=$(find "$out" -type f \( -name '*.jpg' -o -name '*.JPG' -o -name '*.png' -o -name '*.PNG' \) | wc -l)
      if [ "$count" != "$(expected_files "$job" "$tool")" ]; then
        echo "slice_bench: $tool $job wrote $count files, not $(expected_files "$job" "$tool")" >&2
        state[$tool]="failed"; continue
      fi
      # What the tool wrote, for the size ratio (the same every run).
      bytes[$tool]="$(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')"
      read -r t m u k < <(tail -n 1 "$work/time.txt")
      times[$tool]+="$t "; mems[$tool]+="$m "
      cpus[$tool]+="$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }') "
    done
  done
  for tool in $tools; do
    case "${state[$tool]}" in
      n/a) wall[$tool]="n/a"; cpu[$tool]="n/a"; peak[$tool]="n/a" ;;
      failed) wall[$tool]="failed"; cpu[$tool]="-"; peak[$tool]="-" ;;
      *)
        wall[$tool]="$(printf '%s\n' ${times[$tool]} | median)"
        cpu[$tool]="$(printf '%s\n' ${cpus[$tool]} | median)"
        peak[$tool]="$(printf '%s\n' ${mems[$tool]} | sort -g | tail -n 1 | awk '{ printf "%.0f", $1 / 1024 }')"
        ;;
    esac
  done
  for tool in $tools; do
    ratio="-"
    if [[ "${wall[tamberlo]:-}" =~ ^[0-9.]+$ && "${wall[$tool]}" =~ ^[0-9.]+$ ]]; then
      ratio="$(awk -v a="${wall[tamberlo]}" -v b="${wall[$tool]}" 'BEGIN { printf "%.2f", a / b }')"
    fi
    size="-" size_ratio="-"
    if [[ -n "${bytes[$tool]:-}" ]]; then
      size="$(awk -v b="${bytes[$tool]}" 'BEGIN { printf "%.1f", b / 1e6 }')"
      [[ -n "${bytes[tamberlo]:-}" && "${bytes[$tool]}" -gt 0 ]] &&
        size_ratio="$(awk -v a="${bytes[tamberlo]}" -v b="${bytes[$tool]}" 'BEGIN { printf "%.2f", a / b }')"
    fi
    [ "${wall[$tool]}" = "n/a" ] && continue
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$job" "$tool" "${wall[$tool]}" "${cpu[$tool]}" "${peak[$tool]}" "$size" "$ratio" "$size_ratio"
    [ -n "$tsv" ] && printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$job" "$tool" "${wall[$tool]}" "${cpu[$tool]}" "${peak[$tool]}" "${bytes[$tool]:-}" >> "$tsv"
  done
  unset wall cpu peak times cpus mems state bytes
done
rm -rf "$out"
