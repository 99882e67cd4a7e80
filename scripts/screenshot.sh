#!/usr/bin/env bash
# Takes docs/screenshot.png: the desktop tool's main window under a virtual
# display with a generated long image loaded and cut into 6 x 2 slices; and
# docs/screenshot-maximised.png (the window filling the screen) and
# docs/screenshot-2x.png (the same at twice the scale); docs/screenshot-en.png
# is the first one with the English texts; docs/screenshot-options.png shows
# smart cuts on a comic-like page, with the slice options window beside.
# Usage: scripts/screenshot.sh [BUILD_DIR]
#   without BUILD_DIR: installs what is missing and makes a Release build in
#   build-screenshot; with it: builds the screenshot helper in that tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ge 1 ]; then
  build="$1"
else
  build="$root/build-screenshot"
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBERLO_BUILD_GUI=ON \
    -DTAMBERLO_BUILD_TESTS=ON -DTAMBERLO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target tamberlo_screenshot >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/make_sample.py" "$work/long.png"
python3 "$root/scripts/make_sample.py" "$work/comic.png" comic
shot="$build/tests/app/tamberlo_screenshot"
TAMBERLO_LANG=zh QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$shot" "$work/long.png" "$root/docs/screenshot.png" 6 2
TAMBERLO_LANG=zh QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$shot" "$work/long.png" "$root/docs/screenshot-maximised.png" 6 3 maximised
TAMBERLO_LANG=zh QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 1600x1200x24" \
  "$shot" "$work/long.png" "$root/docs/screenshot-2x.png" 6 2
TAMBERLO_LANG=en QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$shot" "$work/long.png" "$root/docs/screenshot-en.png" 6 2
TAMBERLO_LANG=zh QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$shot" "$work/comic.png" "$root/docs/screenshot-options.png" 7 1 smart
echo "wrote $root/docs/screenshot.png, screenshot-maximised.png, screenshot-2x.png," \
  "screenshot-en.png and screenshot-options.png"
