#!/usr/bin/env bash
# Makes a three-track audio disc image: tones of 440, 660 and 880 Hz lasting
# 3, 4 and 5 seconds, as raw CD audio (44.1 kHz, 16-bit little-endian stereo)
# in one .bin with its .cue sheet. The last two seconds of each track sound at
# half the loudness (peaks of 8192 instead of 16384), so that what is heard
# tells where in a track it comes from.
#   scripts/make-test-disc.sh FOLDER     writes FOLDER/disc.bin and FOLDER/disc.cue
set -euo pipefail
out="${1:?usage: $0 FOLDER}"
mkdir -p "$out"
raw=(-t raw -r 44100 -e signed-integer -b 16 -c 2 -L)
tracks=("440 3" "660 4" "880 5")
: > "$out/disc.bin"
cue="FILE \"disc.bin\" BINARY"$'\n'
sectors=0
n=1
for t in "${tracks[@]}"; do
  set -- $t
  sox -n "${raw[@]}" "$out/loud$n.raw" synth "$(($2 - 2))" sine "$1" vol 0.5
  sox -n "${raw[@]}" "$out/soft$n.raw" synth 2 sine "$1" vol 0.25
  cat "$out/loud$n.raw" "$out/soft$n.raw" >> "$out/disc.bin"
  size=$(($(stat -c %s "$out/loud$n.raw") + $(stat -c %s "$out/soft$n.raw")))
  m=$((sectors / 75 / 60)); s=$((sectors / 75 % 60)); f=$((sectors % 75))
  cue+=$(printf '  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d' "$n" "$m" "$s" "$f")$'\n'
  sectors=$((sectors + size / 2352))
  rm "$out/loud$n.raw" "$out/soft$n.raw"
  n=$((n + 1))
done
printf '%s' "$cue" > "$out/disc.cue"
