#!/usr/bin/env bash
# Checks the Debian package in <package folder> made from <build folder>: lintian finds no
# error, the desktop entry and the AppStream metainfo it installs validate, its dependencies
# were read from the libraries the program links, it holds the program, the icon in every size
# and the manual page, and no file of it names the build folder (the installed program must
# never load anything from there).
set -euo pipefail
shopt -s nullglob
packages=("$1"/quorvane_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "expected one package in $1, found ${#packages[@]}"; exit 1; }
deb=${packages[0]}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

dpkg -x "$deb" "$scratch"
id=io.github.tessavel.Quorvane
desktop-file-validate "$scratch/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"

[ -x "$scratch/usr/bin/quorvane" ] || fail "no program in usr/bin"
for size in 16 24 32 48 64 128 256; do
  png="$scratch/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png is not ${size}x${size}"
done
[ -f "$scratch/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
[ -f "$scratch/usr/share/man/man1/quorvane.1.gz" ] || fail "no manual page"
[ -f "$scratch/usr/share/doc/quorvane/copyright" ] || fail "no copyright file"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libcurl4 libicu libpcre2-16-0 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
if [ -n "${2:-}" ] && grep -rlF "$2" "$scratch" >/dev/null; then
  fail "the package names the build folder $2: $(grep -rlF "$2" "$scratch" | head -3)"
fi
echo "package checks passed: $deb"
