#!/usr/bin/env bash
# The window's start: exec to the window mapped on a virtual X display (Xvfb), the program in
# Chinese and in English (its translation loaded) beside a bare Qt program that shows the same
# widgets and texts (bench/bare_window.cpp), turn by turn in one run; then each one's resident
# memory once idle. Target: the program at most 1.2 times the bare one; idle memory no more
# than before the settings and translations came (43 MiB). The program reads a settings file
# of its own with a cookie, as a user's would be.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVANE_BUILD_DIR:-build}
runner=$PWD/$build/bench/window_start_runner
bare=$PWD/$build/bench/bare_window
program=$PWD/$build/quorvane
for binary in "$runner" "$bare" "$program"; do
  [ -x "$binary" ] || { echo "missing $binary: build first" >&2; exit 1; }
done
runs=${WINDOW_START_RUNS:-40}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/quorvane" "$work/runtime"
chmod 700 "$work/runtime"
printf '[General]\ncookie="web_session=0400698e; a1=187d2"\nvideo=best\nclipboard_watch=false\n' \
  > "$work/config/quorvane/quorvane.conf"
chmod 600 "$work/config/quorvane/quorvane.conf"

export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
echo "-- exec to window mapped, $runs runs each (medians; ratios against the bare program)"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$runner" "$runs" 3 \
  quorvane "LANG=zh_CN.UTF-8 $program" \
  quorvane-en "LANG=en_US.UTF-8 $program" \
  bare "LANG=zh_CN.UTF-8 $bare"
echo "target: quorvane / bare at most 1.20; idle resident at most 43 MiB"
