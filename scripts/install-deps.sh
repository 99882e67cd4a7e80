#!/usr/bin/env bash
# Installs from Debian 12 what Tamberlo needs, by purpose:
#   scripts/install-deps.sh [build] [test] [web] [bench] [package]
# build: compilers, Qt 6 and the codec libraries; test: the test frameworks,
# the independent decoders and a virtual display; web: what the web
# version's build and browser tests need (scripts/web.sh tools: emscripten,
# node, npm, chromium, dpkg-dev); bench: the peers and profilers; package:
# what building and checking the .deb needs. With no argument: build, test
# and web (without web when TAMBERLO_WEB_TESTS=0). Quiet when everything is
# already there.
set -euo pipefail

build=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  libwebp-dev libgif-dev libheif-dev nlohmann-json3-dev libpixman-1-dev libexif-dev libexiv2-dev
  libzip-dev libhpdf-dev nettle-dev
)
test=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  libjpeg-turbo-progs imagemagick python3-pil netpbm webp libheif-examples libimage-exiftool-perl
  xvfb xauth fonts-wqy-zenhei
  desktop-file-utils appstream man-db parallel zsh dpkg-dev file fakeroot python3-debian
  poppler-utils epubcheck
)
bench=(
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  libjpeg-turbo-progs netpbm python3-pil python3-numpy python3-natsort webp
  imagemagick graphicsmagick libvips-tools
  time hyperfine linux-perf valgrind libimage-exiftool-perl
)
package=(dpkg-dev file fakeroot)

groups=("$@")
if ((${#groups[@]} == 0)); then
  groups=(build test)
  [ "${TAMBERLO_WEB_TESTS:-1}" = 0 ] || groups+=(web)
fi
wanted=()
web=0
for g in "${groups[@]}"; do
  case "$g" in
    web) web=1 ;;
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${build[@]}" "${bench[@]}") ;;
    package) wanted+=("${build[@]}" "${package[@]}") ;;
    *) echo "install-deps.sh: unknown group '$g' (build, test, web, bench, package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web tools go by command, not by package: a Node.js from elsewhere
# (with its own npm) is kept.
if ((web)); then
  "$(dirname "$0")/web.sh" tools
fi
