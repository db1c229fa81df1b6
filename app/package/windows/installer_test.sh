#!/usr/bin/env bash
# The installer under wine, as a user without an administrator would use it:
#   installer_test.sh WINE_RUN PREFIX MSI VERSION
# Installs it quietly for the user alone in a fresh wine prefix of its own; the program is then
# in %LOCALAPPDATA%\Programs\Quorvane with its README, the Start menu has its shortcut and the
# installed program runs (--version); removing it leaves neither the program, its folder nor the
# shortcut.
set -euo pipefail
wine_run=$1 prefix=$2 msi=$3 version=$4

rm -rf "$prefix" "$prefix.lock" "$prefix.log"
fail() {
  echo "FAIL: $*" >&2
  [ -f "$prefix.log" ] && tail -n 40 "$prefix.log" >&2
  exit 1
}

# Runs a Windows program in the prefix (wine-run.sh sets the prefix up on first use).
run() { "$wine_run" "$prefix" "$@"; }

user=$(id -un)
installed="$prefix/drive_c/users/$user/AppData/Local/Programs/Quorvane"
shortcut="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"

run msiexec /i "Z:${msi//\//\\}" /qn /l*v "Z:${prefix//\//\\}.log" \
  || fail "msiexec /i failed"
[ -f "$installed/quorvane.exe" ] || fail "no $installed/quorvane.exe"
[ -f "$installed/README.txt" ] || fail "no $installed/README.txt"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
said=$(run "$installed/quorvane.exe" --version | tr -d '\r')
case "$said" in
  *"$version"*) ;;
  *) fail "the installed program says '$said' to --version" ;;
esac

run msiexec /x "Z:${msi//\//\\}" /qn || fail "msiexec /x failed"
[ ! -e "$installed/quorvane.exe" ] || fail "the program stayed after removal"
[ ! -e "$installed" ] || fail "its folder stayed after removal"
[ ! -e "$shortcut" ] || fail "the shortcut stayed after removal"
rm -rf "$prefix" "$prefix.lock" "$prefix.log"
echo "installed, ran and removed"
