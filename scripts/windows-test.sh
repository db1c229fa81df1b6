#!/usr/bin/env bash
# The Windows stage of `make test` (and `make windows-test`): the Windows build and its tests
# under wine. Builds the libraries it links once per machine (scripts/windows-deps.sh), the
# Linux programs that run the command line and the window end to end against the site served
# from loopback (app_windows_command_line_tests and app_windows_window_tests, in the Linux build
# build/; nothing to do when the plain build has made them), then build-windows/ with
# quorvane.exe and its zip, and runs build-windows's ctest: the unit tests of text, regex, web,
# site and the job under wine, the imports check, the command line end to end (quorvane.exe
# under wine, started by the first Linux program) and the window on a virtual display, driven
# by window_driver.exe (the second; the window's picture goes to build-windows/window-zh.png).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/windows-deps.sh --cmake-cache build-windows/windows-deps.cmake

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs" --target app_windows_command_line_tests app_windows_window_tests

cmake -C build-windows/windows-deps.cmake -S . -B build-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQUORVANE_WINDOWS_SITE_TESTS="$root/build/app/cli/app_windows_command_line_tests" \
  -DQUORVANE_WINDOWS_WINDOW_TESTS="$root/build/app/window_win32/tests/app_windows_window_tests" \
  >/dev/null
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure -j 1
