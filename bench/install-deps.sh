#!/usr/bin/env bash
# Installs what the benchmarks need on Debian 12: the build tools and codec
# headers for a Release build of tamberlo-cli, the peers (Pillow, libvips,
# GraphicsMagick, ImageMagick), the codec floor's tools (libjpeg-turbo's
# djpeg and cjpeg, a C compiler with libpng for a bare PNG decode), GNU time
# for peak memory, and the profilers (perf, valgrind). Quiet when everything
# is already there. The build, test and run dependencies of the project stay
# in scripts/install-deps.sh.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  libjpeg-turbo-progs netpbm python3-pil
  imagemagick graphicsmagick libvips-tools
  time hyperfine linux-perf valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
