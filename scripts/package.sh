#!/usr/bin/env bash
# Installs what is missing, builds a release and makes the Debian package
# (cpack -G DEB) in build-package/. Install it with
#   sudo apt install ./build-package/tamberlo_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" build package
build="$root/build-package"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_TESTS=OFF -DTAMBERLO_BUILD_BENCH=OFF
(cd "$build" && cpack -G DEB)
ls "$build"/tamberlo_*.deb
