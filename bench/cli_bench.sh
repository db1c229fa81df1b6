#!/usr/bin/env bash
# The command line against curl's command-line tool: ten notes of six pictures of 200 KiB in one
# run of `quorvane -i`, beside one run of curl fetching the same ten pages and sixty originals
# one after another (target: at most 0.8 of curl's time); then the start of `quorvane --version`
# beside `curl --version` (target: at most 2). The site is served from loopback under its own
# names by note_bench_server, which runs the second half of this script inside its view of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVANE_BUILD_DIR:-build}
program=$PWD/$build/quorvane
site=$PWD/$build/bench/note_bench_server

# The ratio of the medians (the machine may be shared), the means beside it.
ratio() {  # <csv> <name> <reference> <target>
  awk -F, -v a="$2" -v b="$3" -v target="$4" 'NR > 1 { mean[$1] = $2; median[$1] = $4 } END {
    printf "%s / %s: median %.2f (%.1f ms against %.1f ms), mean %.2f; target at most %s\n",
           a, b, median[a] / median[b], median[a] * 1000, median[b] * 1000,
           mean[a] / mean[b], target }' "$1"
}

if [ "${1:-}" != inside ]; then
  for binary in "$program" "$site"; do
    [ -x "$binary" ] || { echo "missing $binary: build first" >&2; exit 1; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$site" "$work" bash "$0" inside "$work"
  exit
fi

work=$2
clear_outputs="rm -rf '$work/out' '$work/curl' && mkdir -p '$work/curl'"
# One run first, to know that the measured runs save what they should.
"$program" -q -o "$work/out" -i "$work/notes.txt" >/dev/null
saved=$(find "$work/out" -type f | wc -l)
[ "$saved" -eq 60 ] || { echo "quorvane saved $saved files, not 60" >&2; exit 1; }

echo "-- 10 notes of 6 pictures of 200 KiB: quorvane -i against curl"
hyperfine --warmup 2 --runs 20 --prepare "$clear_outputs" --export-csv "$work/notes.csv" \
  -n quorvane "'$program' -q -o '$work/out' -i '$work/notes.txt'" \
  -n curl "curl --silent --fail --config '$work/curl.cfg'"
ratio "$work/notes.csv" quorvane curl 0.80

echo "-- start-up: quorvane --version against curl --version"
hyperfine -N --warmup 10 --runs 200 --export-csv "$work/start.csv" \
  -n quorvane "'$program' --version" -n curl "curl --version"
ratio "$work/start.csv" quorvane curl 2
