#!/usr/bin/env bash
# Runs a Windows program under wine, for ctest (the Windows build's CMAKE_CROSSCOMPILING_EMULATOR)
# and by hand:
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# PREFIX is the wine prefix to use, made on first use (some 12 s); the Windows build passes its
# own build-windows/wine. Wine's offers to install Mono and Gecko are turned off, and so is its
# debugging chatter unless WINEDEBUG says otherwise.
#
# The prefix's wine server and its services (started by wineboot) are started here, detached
# from this script's output: started by the program itself they would inherit its standard
# output, and ctest would wait for them to end (seconds per test, or for ever). The server
# stays a minute after its last program has ended, so a test run starts them once.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
export WINEPREFIX=$1
shift
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}

mkdir -p "$(dirname "$WINEPREFIX")"
# One set-up at a time: ctest may start several tests at once.
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -e "$WINEPREFIX/.quorvane-ready" ]; then
  wineboot --init </dev/null >/dev/null 2>&1
  wineserver --wait
  touch "$WINEPREFIX/.quorvane-ready"
fi
# Fails (quietly) when the prefix's server is already running.
if wineserver --persistent=60 </dev/null >/dev/null 2>&1; then
  wineboot </dev/null >/dev/null 2>&1
fi
flock --unlock 9
exec 9>&-

exec wine "$@"
