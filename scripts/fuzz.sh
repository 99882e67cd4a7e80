#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one of them for a while, then merges
# what it found into its saved corpus, tests/fuzz/corpus/HARNESS, keeping the
# corpus minimal. Crashes land in BUILD/fuzz-work/HARNESS/crashes/; once
# fixed, such an input goes to tests/fuzz/regressions/HARNESS/ under a name
# that says what it found (the merge never touches that folder).
#
# Usage: scripts/fuzz.sh HARNESS [SECONDS] [extra libFuzzer options...]
#   HARNESS: dib_load | load_any | writers | slice | manifest | slice_options
#            (these two take tests/fuzz/dict/HARNESS.dict) | reader_KEY, one reader
#            of the registry without sniffing (KEY: jpeg bmp tiff png pcx
#            webp gif heif pnm sgi pic photocd); these run under the hostile
#            file budget (5 s, 1 GiB) and take tests/fuzz/dict/KEY.dict as
#            their libFuzzer dictionary when it exists
#   SECONDS: fuzzing time, default 60
#   The options also reach the merge step, so that a -timeout given for a
#   machine busy with other work holds there too.
#        scripts/fuzz.sh coverage
#   builds the replay programs with clang's source coverage (build-fuzz-cov)
#   and prints, per harness, the line coverage of src/ reached by its saved
#   corpus, its regression inputs and the hostile files.
# Environment: TAMBERLO_FUZZ_BUILD (build directory, default build-fuzz),
#   TAMBERLO_FUZZ_NO_MERGE=1 to leave the saved corpus alone,
#   TAMBERLO_FUZZ_SEEDS: more folders (colon-separated) whose files of the
#   harness's seed patterns seed the run beside the test fixtures, e.g. a
#   public test suite; what the run keeps of them lands in the saved corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
harness="${1:?usage: scripts/fuzz.sh HARNESS [SECONDS] [libFuzzer options...] | coverage}"

if [ "$harness" = coverage ]; then
  cov="${TAMBERLO_COVERAGE_BUILD:-$root/build-fuzz-cov}"
  llvm_profdata="$(command -v llvm-profdata-14 || command -v llvm-profdata)"
  llvm_cov="$(command -v llvm-cov-14 || command -v llvm-cov)"
  flags="-fprofile-instr-generate -fcoverage-mapping"
  if [ ! -f "$cov/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
      -DTAMBERLO_BUILD_GUI=OFF -DTAMBERLO_BUILD_BENCH=OFF >/dev/null
  fi
  names=(dib_load load_any writers slice manifest slice_options)
  cmake --build "$cov" --target "${names[@]/#/replay_}"
  for name in "${names[@]}"; do
    inputs=()
    for dir in "$root/tests/fuzz/corpus/$name" "$root/tests/fuzz/regressions/$name" "$root/tests/data/hostile"; do
      [ -d "$dir" ] && inputs+=("$dir")
    done
    rm -f "$cov/$name".*.profraw
    LLVM_PROFILE_FILE="$cov/$name.%p.profraw" "$cov/tests/fuzz/replay_$name" "${inputs[@]}" >/dev/null
    "$llvm_profdata" merge -sparse "$cov/$name".*.profraw -o "$cov/$name.profdata"
    echo "== $name: line coverage of src/ files linked into the harness"
    "$llvm_cov" report "$cov/tests/fuzz/replay_$name" -instr-profile="$cov/$name.profdata" \
      -ignore-filename-regex='(^/usr/|/tests/)' |
      awk '/^-+$/ { next } NR == 1 { print "file", "lines", "missed", "cover"; next } { print $1, $8, $9, $10 }' |
      column -t
  done
  exit 0
fi
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
build="${TAMBERLO_FUZZ_BUILD:-$root/build-fuzz}"

# Seeds by file name (find -name patterns); slices also stream JPEG and PNG
# sources, so those seed the slice harness beside BMP.
case "$harness" in
  dib_load) max_len=8192;  seed_patterns=('*.bmp') ;;
  load_any) max_len=16384; seed_patterns=('*') ;;
  writers)  max_len=4096;  seed_patterns=() ;;
  slice)    max_len=8192;  seed_patterns=('*.bmp' '*.png' '*.jpg') ;;
  manifest) max_len=4096;  seed_patterns=('*.json') ;;
  slice_options) max_len=1024; seed_patterns=() ;;
  reader_jpeg)    max_len=16384; seed_patterns=('*.jpg' '*.jpeg') ;;
  reader_bmp)     max_len=16384; seed_patterns=('*.bmp' '*.dib') ;;
  reader_tiff)    max_len=16384; seed_patterns=('*.tif' '*.tiff') ;;
  reader_png)     max_len=16384; seed_patterns=('*.png') ;;
  reader_pcx)     max_len=16384; seed_patterns=('*.pcx') ;;
  reader_webp)    max_len=32768; seed_patterns=('*.webp') ;;
  reader_gif)     max_len=16384; seed_patterns=('*.gif') ;;
  reader_heif)    max_len=32768; seed_patterns=('*.heic' '*.heif' '*.avif') ;;
  reader_pnm)     max_len=8192;  seed_patterns=('*.pbm' '*.pgm' '*.ppm' '*.pnm') ;;
  reader_sgi)     max_len=16384; seed_patterns=('*.sgi' '*.rgb' '*.rgba' '*.bw') ;;
  reader_pic)     max_len=16384; seed_patterns=('*.pic') ;;
  reader_photocd) max_len=16384; seed_patterns=('*.pcd') ;;
  *) echo "unknown harness '$harness'" >&2; exit 2 ;;
esac

# A reader alone meets the hostile-file budget; the others get more room.
limits=(-timeout=10 -rss_limit_mb=3072 -malloc_limit_mb=3072)
dict=()
[ -f "$root/tests/fuzz/dict/$harness.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$harness.dict")
case "$harness" in
  reader_*)
    limits=(-timeout=5 -rss_limit_mb=1024 -malloc_limit_mb=1024)
    dict_file="$root/tests/fuzz/dict/${harness#reader_}.dict"
    [ -f "$dict_file" ] && dict=(-dict="$dict_file")
    ;;
esac

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null &&
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLO_FUZZ=ON -DTAMBERLO_SANITIZE=ON \
    -DTAMBERLO_BUILD_GUI=OFF -DTAMBERLO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "fuzz_$harness"

corpus="$root/tests/fuzz/corpus/$harness"
work="$build/fuzz-work/$harness"
mkdir -p "$corpus" "$work/new" "$work/crashes" "$work/seeds"

# Seeds: the test fixtures (and the TAMBERLO_FUZZ_SEEDS folders) that fit
# the harness's input size.
seed_dirs=("$root/tests/data")
if [ -n "${TAMBERLO_FUZZ_SEEDS:-}" ]; then
  IFS=: read -r -a more <<<"$TAMBERLO_FUZZ_SEEDS"
  seed_dirs+=("${more[@]}")
fi
for pattern in "${seed_patterns[@]}"; do
  # Named by content, so that a file found twice is one seed and a seed
  # already there is not copied again.
  # (sha1sum reads the file on its standard input: it escapes names that
  # hold a backslash or a line break when it prints them.)
  find "${seed_dirs[@]}" -type f -iname "$pattern" -size -"$((max_len / 1024 + 1))"k -print0 |
    while IFS= read -r -d '' f; do
      sum=$(sha1sum <"$f")
      sum=${sum%% *}
      [ -e "$work/seeds/$sum" ] || cp "$f" "$work/seeds/$sum"
    done
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
log="$work/fuzz-$(date +%Y%m%d-%H%M%S).log"
set +e
regressions="$root/tests/fuzz/regressions/$harness"
mkdir -p "$regressions"
"$build/tests/fuzz/fuzz_$harness" "$work/new" "$corpus" "$regressions" "$work/seeds" \
  -max_total_time="$seconds" -max_len="$max_len" "${limits[@]}" "${dict[@]}" \
  -print_final_stats=1 -artifact_prefix="$work/crashes/" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

if [ "${TAMBERLO_FUZZ_NO_MERGE:-0}" != 1 ]; then
  # Seeds from outside the repository count too (a seed the run loaded is not
  # copied to its output folder); the test fixtures stay where they are.
  outside=()
  [ -n "${TAMBERLO_FUZZ_SEEDS:-}" ] && outside=("$work/seeds")
  rm -rf "$work/merged" && mkdir -p "$work/merged"
  "$build/tests/fuzz/fuzz_$harness" -merge=1 -max_len="$max_len" "${limits[@]}" \
    -artifact_prefix="$work/crashes/merge-" "$@" \
    "$work/merged" "$corpus" "$work/new" "${outside[@]}" >"$work/merge.log" 2>&1
  find "$corpus" -type f -delete
  cp "$work/merged"/* "$corpus"/ 2>/dev/null || true
  echo "saved corpus: $(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1)"
fi
grep -E '^(#[0-9]+ +DONE|stat::)' "$log" || true
exit "$status"
