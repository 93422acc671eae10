#!/usr/bin/env bash
# The cue target's seed: the suite's test disc, its sheet naming "t.bin",
# with the start of its BIN, as the harness takes them: the sheet's length in
# two bytes, little-endian, the sheet, the BIN.
#   cue-seeds.sh <fixtures folder> <seeds folder> <target binary>
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out"
sheet=$(find "$fixtures/disc" -name '*.cue' | head -1)
if [[ -n "$sheet" ]]; then
  sed -E 's/^FILE "[^"]*"/FILE "t.bin"/' "$sheet" >"$out/disc.cue"
  length=$(stat -c %s "$out/disc.cue")
  bin=$(find "$fixtures/disc" -name '*.bin' | head -1)
  { printf "\\x$(printf '%02x' $((length & 255)))\\x$(printf '%02x' $((length >> 8)))"; cat "$out/disc.cue"
    head -c 60000 "$bin"; } >"$out/test-disc"
  rm -f "$out/disc.cue"
fi
