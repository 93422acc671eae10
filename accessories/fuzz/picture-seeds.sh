#!/usr/bin/env bash
# The picture target's seeds: the suite's bitmaps and icons, each with the
# byte before it that makes the harness read it as that kind.
#   picture-seeds.sh <fixtures folder> <seeds folder>
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out"
for f in "$fixtures"/viewer/*.bmp "$fixtures"/viewer/pictures/*.bmp; do { printf '\x00'; cat "$f"; } >"$out/$(basename "$f")"; done
for f in "$fixtures"/viewer/*.ico "$fixtures"/icons/*.ico; do
  { printf '\x01'; cat "$f"; } >"$out/$(basename "$(dirname "$f")")-$(basename "$f")"
done
