#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test, then the web version's
# browser tests (TAMBERLO_WEB_TESTS=0 leaves them out).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${TAMBERLO_TEST_BUILD:-$root/build-asan}"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLO_SANITIZE=ON -DTAMBERLO_BUILD_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
# (The path is quoted for the sanitizers' option parser, which would end it
# at a space otherwise.)
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=\"$root/tests/lsan.supp\":print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
# The web version: built (its codecs once, in a cache kept outside the
# checkout) and tested in Chromium against this build's tamberlo-cli.
if [ "${TAMBERLO_WEB_TESTS:-1}" != 0 ]; then
  TAMBERLO_WEB_CACHE="${TAMBERLO_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tamberlo-web}" \
    TAMBERLO_CLI="$build/src/tamberlo-cli" "$root/scripts/web.sh" test
fi
