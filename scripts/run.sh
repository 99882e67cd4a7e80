#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop tool. Without a
# display it slices a generated long image with the command-line tool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_TESTS=OFF -DTAMBERLO_BUILD_BENCH=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/src/app/tamberlo" ]; then
  exec "$build/src/app/tamberlo"
fi
sample_dir="$root/build/sample"
mkdir -p "$sample_dir/slices"
python3 "$root/scripts/make_sample.py" "$sample_dir/long.png"
echo "No display: slicing $sample_dir/long.png into 8 rows with tamberlo-cli"
"$build/src/tamberlo-cli" slice "$sample_dir/long.png" --rows 8 --format jpg --quality 90 --out "$sample_dir/slices"
ls -l "$sample_dir/slices"
