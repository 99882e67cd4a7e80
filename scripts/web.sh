#!/usr/bin/env bash
# The web version: builds the core and its codecs as WebAssembly and lays
# out the static site in build-web/site/.
#
#   scripts/web.sh          install what is missing, build the site
#   scripts/web.sh serve    build, then serve the site on 127.0.0.1 (PORT, default 8410)
#   scripts/web.sh test     build, then run the browser tests (web/tests)
#   scripts/web.sh bench    build, then measure the page against tamberlo-cli
#   scripts/web.sh tools    install only the tools it needs (emscripten, node,
#                           npm, chromium, dpkg-dev)
#
# The codecs come from Debian's source packages of the main bookworm suite,
# at the versions pinned below, and are built once into build-web/cache/.
# TAMBERLO_WEB_CACHE moves that cache (e.g. out of a fresh checkout).
# TAMBERLO_CLI names the native tamberlo-cli the tests and the benchmark
# compare with (default: build-asan/src/tamberlo-cli, then build/src/...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${TAMBERLO_WEB_BUILD:-$root/build-web}"
cache="${TAMBERLO_WEB_CACHE:-$out/cache}"
prefix="$cache/prefix"
site="$out/site"
jobs="$(nproc)"
export NODE_PATH=/usr/share/nodejs  # Debian's em++ looks for acorn there
# Debian's emcc runs "python3" from PATH: the system's, not a shim of a
# Python version manager that adds its own start-up to each of the
# thousand compiler calls.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON="${EMSDK_PYTHON:-/usr/bin/python3}"
# npm and the browser keep their files under HOME, which a bare
# environment lacks.
[ -n "${HOME:-}" ] || export HOME="$cache/home"

# Source package = version (the main suite's; its security updates' sources
# are not served).
sources=(
  "zlib=1:1.2.13.dfsg-1"
  "libpng1.6=1.6.39-2+deb12u5"
  "libjpeg-turbo=1:2.1.5-2"
  "libwebp=1.2.4-0.2+deb12u1"
  "giflib=5.2.1-2.5+deb12u1"
  "tiff=4.5.0-6+deb12u4"
  "libexif=0.6.24-1+deb12u1"
  "pixman=0.42.2-1"
  "libde265=1.0.11-1+deb12u2"
  "libheif=1.15.1-1+deb12u1"
)

log() { printf 'web.sh: %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    log "need root for: $*"
    exit 1
  fi
}

install_tools() {
  local missing=()
  command -v emcc >/dev/null || missing+=(emscripten)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  command -v chromium >/dev/null || missing+=(chromium)
  command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v gzip >/dev/null || missing+=(gzip)
  [ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${missing[@]}"
  fi
}

# The deb-src lines of the main suite, once.
enable_sources() {
  local list=/etc/apt/sources.list.d/tamberlo-web-src.sources
  [ -f "$list" ] && return 0
  log "enabling Debian source packages of bookworm main"
  as_root tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -q
}

# Unpacks every pinned source package into $cache/src (once each).
fetch_sources() {
  mkdir -p "$cache/src"
  local entry name version upstream
  for entry in "${sources[@]}"; do
    name="${entry%%=*}"
    version="${entry#*=}"
    upstream="${version#*:}"
    upstream="${upstream%-*}"
    [ -f "$cache/src/$name.stamp" ] && [ "$(cat "$cache/src/$name.stamp")" = "$version" ] &&
      continue
    enable_sources
    log "source $name $version"
    (
      cd "$cache/src"
      rm -rf "$name-$upstream"
      # Some packages' Debian diff is no longer served; their upstream
      # tarball is, and is all this build needs.
      if ! apt-get source -q "$name=$version" >/dev/null 2>&1; then
        tar xf "$(ls "${name}_${upstream}".orig.tar.* | head -1)"
      fi
      [ -d "$name-$upstream" ] || { log "no source of $name $version"; exit 1; }
    )
    echo "$version" >"$cache/src/$name.stamp"
  done
}

src_of() { ls -d "$cache/src/$1"-[0-9]* | head -1; }

# The codecs, from web/deps/CMakeLists.txt; again only when that file or a
# source package changed (the stamp holds their digest, so that a fresh
# checkout finds a cache kept elsewhere still good).
build_deps() {
  local stamp="$prefix/.built" digest
  digest="$( (cat "$root/web/deps/CMakeLists.txt"; printf '%s\n' "${sources[@]}") | sha256sum | cut -c1-16)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then
    return 0
  fi
  log "building the codecs"
  local args=() entry name var
  for entry in "${sources[@]}"; do
    name="${entry%%=*}"
    case "$name" in
      zlib) var=ZLIB ;; libpng1.6) var=LIBPNG ;; libjpeg-turbo) var=LIBJPEG ;;
      libwebp) var=LIBWEBP ;; giflib) var=GIFLIB ;; tiff) var=TIFF ;; libexif) var=LIBEXIF ;;
      pixman) var=PIXMAN ;; libde265) var=LIBDE265 ;; libheif) var=LIBHEIF ;;
    esac
    args+=("-D${var}_SOURCE=$(src_of "$name")")
  done
  emcmake cmake -S "$root/web/deps" -B "$cache/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${args[@]}" >"$cache/build.log" 2>&1 &&
    cmake --build "$cache/build" -j "$jobs" >>"$cache/build.log" 2>&1 &&
    cmake --install "$cache/build" >>"$cache/build.log" 2>&1 ||
    { tail -30 "$cache/build.log"; exit 1; }
  echo "$digest" >"$stamp"
}

build_core() {
  log "building the core"
  mkdir -p "$out"  # the codec cache may live elsewhere (TAMBERLO_WEB_CACHE)
  emcmake cmake -S "$root/web" -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTAMBERLO_WEB_PREFIX="$prefix" >"$out/core.log" 2>&1 || { tail -30 "$out/core.log"; exit 1; }
  cmake --build "$out/core" -j "$jobs" >>"$out/core.log" 2>&1 ||
    { grep -E "error|FAILED" -A4 "$out/core.log" | head -60; exit 1; }
}

npm_install() {
  local stamp="$root/web/node_modules/.tamberlo.stamp"
  if ! [ -f "$stamp" ] || [ "$root/web/package-lock.json" -nt "$stamp" ]; then
    log "npm ci"
    (cd "$root/web" && npm ci --no-audit --no-fund >/dev/null)
    touch "$stamp"
  fi
}

build_site() {
  rm -rf "$site"
  mkdir -p "$site/vendor"
  cp -r "$root/web/site/." "$site/"
  cp "$out/core/tamberlo-core.js" "$out/core/tamberlo-core.wasm" "$site/"
  cp "$root/web/node_modules/client-zip/index.js" "$site/vendor/client-zip.js"
  cp "$root/web/node_modules/client-zip/LICENSE.txt" "$site/vendor/client-zip.LICENSE.txt"
  cp "$root/resources/icons/io.github.tamberlo.Tamberlo.svg" "$site/icon.svg"
  cp "$root/resources/icons/256x256/"*.png "$site/icon-256.png"
  cp "$root/resources/icons/512x512/"*.png "$site/icon-512.png"
  # The service worker caches the files of this build under its own name.
  local version
  version="$(cat "$site"/*.js "$site"/*.wasm "$site"/*.html "$site"/*.css | sha256sum | cut -c1-12)"
  sed -i "s/@BUILD@/$version/" "$site/service-worker.js"
  log "site in $site"
}

build() {
  install_tools
  fetch_sources
  build_deps
  build_core
  npm_install
  build_site
}

cli_path() {
  if [ -n "${TAMBERLO_CLI:-}" ]; then echo "$TAMBERLO_CLI"; return; fi
  local c
  for c in "$root/build-asan/src/tamberlo-cli" "$root/build/src/tamberlo-cli"; do
    [ -x "$c" ] && { echo "$c"; return; }
  done
}

case "${1:-build}" in
  build) build ;;
  tools) install_tools ;;
  deps)
    install_tools
    fetch_sources
    build_deps
    ;;
  serve)
    build
    log "serving on http://127.0.0.1:${PORT:-8410}/"
    exec node "$root/web/serve.mjs" "$site" "${PORT:-8410}"
    ;;
  test)
    build
    export TAMBERLO_CLI="$(cli_path)" TAMBERLO_SITE="$site"
    cd "$root/web" && exec npx playwright test "${@:2}"
    ;;
  bench)
    build
    export TAMBERLO_CLI="$(cli_path)" TAMBERLO_SITE="$site"
    exec node "$root/bench/web_bench.mjs" "${@:2}"
    ;;
  *)
    echo "usage: scripts/web.sh [build|serve|test|bench|tools|deps]" >&2
    exit 2
    ;;
esac
