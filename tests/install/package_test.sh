#!/usr/bin/env bash
# Builds the Debian package from a build tree (cpack -G DEB), checks its
# runtime dependencies, installs it with dpkg into a fresh root, runs
# tamberlo-cli from the installed paths (version, a slice of a PNG and a
# JPEG), validates the installed desktop entry, then removes the package and
# checks that nothing of it is left. The copyright file is where Debian
# looks for it.
# Usage: package_test.sh BUILD_DIR
# Exit 77 (skipped): no dpkg tools or cpack, or not root (dpkg's database in
# the fresh root needs it).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../data/convert"
# dpkg runs ldconfig and start-stop-daemon from the system folders, which a
# bare environment's PATH may lack.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "skipped: dpkg --root needs root"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/tamberlo_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libjpeg62-turbo libpng16-16 libtiff6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# Each dependency names a package this system has, so apt can meet it.
for dep in $(tr ',' '\n' <<<"$depends" | sed 's/[ (].*//; s/^ *//' | grep -v '^$'); do
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q 'install ok installed' ||
    fail "dependency $dep is not a package installed here"
done

echo "== dpkg --root: install into a fresh root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The fresh root's database knows none of the libraries, so dependencies are
# forced; the programs run with the host's libraries, which Depends names.
dpkg --root="$root" --log=/dev/null --force-depends -i "$deb"
dpkg --root="$root" -s tamberlo | grep -q '^Status: install ok installed' || fail "not installed"
listed=$(dpkg --root="$root" -L tamberlo)
for f in /usr/bin/tamberlo-cli /usr/share/man/man1/tamberlo-cli.1 /usr/share/doc/tamberlo/copyright \
  /usr/share/bash-completion/completions/tamberlo-cli /usr/share/zsh/vendor-completions/_tamberlo-cli; do
  grep -qx "$f" <<<"$listed" || fail "$f is not in the package"
  [ -f "$root$f" ] || fail "$f was not installed"
done
cmp -s "$root/usr/share/doc/tamberlo/copyright" "$here/../../packaging/copyright" ||
  fail "the installed copyright file differs from packaging/copyright"
if grep -qx /usr/bin/tamberlo <<<"$listed"; then
  for f in /usr/share/applications/io.github.tamberlo.Tamberlo.desktop \
    /usr/share/metainfo/io.github.tamberlo.Tamberlo.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/io.github.tamberlo.Tamberlo.svg \
    /usr/share/icons/hicolor/16x16/apps/io.github.tamberlo.Tamberlo.png \
    /usr/share/icons/hicolor/512x512/apps/io.github.tamberlo.Tamberlo.png \
    /usr/share/man/man1/tamberlo.1; do
    [ -f "$root$f" ] || fail "$f was not installed"
  done
  "$root/usr/bin/tamberlo" --version | grep -q '^tamberlo ' || fail "tamberlo --version"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/io.github.tamberlo.Tamberlo.desktop"
  fi
fi

echo "== run from the installed paths"
"$root/usr/bin/tamberlo-cli" --version | grep -q '^tamberlo-cli ' || fail "tamberlo-cli --version"
out="$work/out"
"$root/usr/bin/tamberlo-cli" slice "$data/kit_pattern_7x3.png" "$data/jpeg_rgb.jpg" \
  --rows 2 --cols 2 --format png --out "$out" --quiet
ls "$out"
[ "$(find "$out" -type f | wc -l)" = 8 ] || fail "expected 8 slices"
for n in kit_pattern_7x3 jpeg_rgb; do
  for s in 1_1 1_2 2_1 2_2; do [ -s "$out/${n}_$s.PNG" ] || fail "missing ${n}_$s.PNG"; done
done

echo "== dpkg --root: remove"
dpkg --root="$root" --log=/dev/null --purge tamberlo
if dpkg --root="$root" -s tamberlo >/dev/null 2>&1; then fail "still known to dpkg"; fi
left=$(find "$root" -path "$root/var" -prune -o -print | sed "s|^$root||" | grep -v '^$' || true)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "package installed, ran and was removed cleanly"
