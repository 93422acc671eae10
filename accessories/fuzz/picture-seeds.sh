#!/usr/bin/env bash
# The picture target's seeds: the suite's pictures of every kind, each with
# the byte before it that makes the harness read it in that format (the
# formats' order is the one the target prints when it starts).
#   picture-seeds.sh <fixtures folder> <seeds folder> <target binary>
set -euo pipefail
fixtures=$1
out=$2
binary=$3
mkdir -p "$out"
mapfile -t formats < <(QT_QPA_PLATFORM=offscreen "$binary" -runs=0 2>&1 | sed -n 's/^picture_fuzz: format [0-9]* is //p')
index_of() {
  local i
  for i in "${!formats[@]}"; do
    if [[ "${formats[$i]}" == "$1" ]]; then echo "$i"; fi
  done
}
for f in "$fixtures"/viewer/* "$fixtures"/viewer/pictures/* "$fixtures"/icons/*.ico; do
  ext=$(echo "${f##*.}" | tr '[:upper:]' '[:lower:]')
  i=$(index_of "$ext")
  [[ -n "$i" ]] || continue
  { printf "\\x$(printf '%02x' "$i")"; cat "$f"; } >"$out/$(basename "$(dirname "$f")")-$(basename "$f")"
done
# Formats the fixtures lack, made by ImageMagick.
convert=$(command -v convert-im6.q16 || command -v convert)
for ext in gif jpg png ppm pgm pbm xbm xpm; do
  i=$(index_of "$ext")
  [[ -n "$i" ]] || continue
  "$convert" -size 24x16 gradient:blue-yellow "$out/made.$ext"
  { printf "\\x$(printf '%02x' "$i")"; cat "$out/made.$ext"; } >"$out/made-$ext"
  rm -f "$out/made.$ext"
done
