#!/usr/bin/env bash
# Today's notes from loopback over TLS under the site's own names: the whole job (page
# included) against curl's command-line tool fetching the same page and files one after
# another in one process (keep-alive, HTTP/1.1); then the peak memory of each.
#   18 pictures of 1 MiB: target at most 0.8x curl's time, peak memory near three pictures
#   a 256 MiB video:      target at most 1.1x curl's time, and at most curl's peak memory
#   20 pictures of 8 MiB: peak memory at most curl's
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVANE_BUILD_DIR:-build}
runner=$PWD/$build/bench/app_job_runner
server=$PWD/$build/bench/note_bench_server

if [ -z "${QUORVANE_NOTE18:-}" ]; then
  for binary in "$runner" "$server"; do
    [ -x "$binary" ] || { echo "missing $binary: build first" >&2; exit 1; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The server maps the site's names for itself and this script's second run only.
  QUORVANE_BENCH_WORK=$work "$server" "$work" bash "$0"
  exit
fi

work=$QUORVANE_BENCH_WORK
clear_outputs="rm -rf '$work/run' '$work/curl' && mkdir -p '$work/run/小红书' '$work/curl'"
# The peak resident set of a command (KiB), and the peak of its anonymous part: the memory it
# uses beyond the library code it maps, sampled every 5 ms.
peak() {
  "$@" >/dev/null 2>&1 &
  local pid=$! anon=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$now" ] && [ "$now" -gt "$anon" ] && anon=$now
    sleep 0.005
  done
  wait "$pid" || true
  echo "anon $anon"
}
maxrss() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }

compare() {  # <label> <note address> <curl config> <target>
  echo "-- $1: the job against curl --http1.1"
  hyperfine --warmup 2 --runs "${RUNS:-15}" --prepare "$clear_outputs" --export-csv "$work/times.csv" \
    -n job "'$runner' '$2' '$work/run'" \
    -n curl "curl --http1.1 --silent --fail --config '$3'"
  awk -F, -v target="$4" 'NR > 1 { median[$1] = $4 } END {
    printf "job / curl: median %.2f (job %.1f ms, curl %.1f ms); target at most %s\n",
           median["job"] / median["curl"], median["job"] * 1000, median["curl"] * 1000, target }' \
    "$work/times.csv"
}

compare "18 pictures of 1 MiB" "$QUORVANE_NOTE18" "$work/note18.cfg" 0.8
compare "a 256 MiB video" "$QUORVANE_VIDEO" "$work/video.cfg" 1.1

echo "-- peak memory (KiB): whole resident set, and its anonymous part"
for note in NOTE18 VIDEO NOTE20; do
  variable=QUORVANE_$note
  address=${!variable}
  config=$work/$(echo "$note" | tr 'A-Z' 'a-z').cfg
  eval "$clear_outputs"
  job="rss $(maxrss "$runner" "$address" "$work/run")"
  eval "$clear_outputs"
  job="$job $(peak "$runner" "$address" "$work/run")"
  eval "$clear_outputs"
  curl_peak="rss $(maxrss curl --http1.1 --silent --fail --config "$config")"
  eval "$clear_outputs"
  curl_peak="$curl_peak $(peak curl --http1.1 --silent --fail --config "$config")"
  echo "$note: job $job; curl $curl_peak"
done
