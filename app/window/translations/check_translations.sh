#!/usr/bin/env bash
# Checks that the window's English is whole: lupdate, run on the window's sources into a copy
# of translations/quorvane_en.ts, finds no text the file lacks, and every text has its English.
# Usage: check_translations.sh <lupdate> <window folder>
set -euo pipefail
lupdate=$1
window=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$window/translations/quorvane_en.ts" "$scratch/quorvane_en.ts"
cd "$window"
"$lupdate" -silent -no-obsolete -locations none -I include -I ../job/include \
  -I ../settings/include src/*.cpp -ts "$scratch/quorvane_en.ts"
if grep -q 'type="unfinished"' "$scratch/quorvane_en.ts"; then
  echo "texts of the window without their English (add them to translations/quorvane_en.ts):"
  grep -B1 'type="unfinished"' "$scratch/quorvane_en.ts" | grep '<source>'
  exit 1
fi
cmp -s "$scratch/quorvane_en.ts" translations/quorvane_en.ts ||
  { echo "translations/quorvane_en.ts is not as lupdate leaves it:"; diff translations/quorvane_en.ts "$scratch/quorvane_en.ts"; exit 1; }
echo "the window's English is whole"
