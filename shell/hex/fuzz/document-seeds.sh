#!/usr/bin/env bash
# The document target's seeds: the suite's text files, RTF documents and a
# binary, each behind the byte that picks its route and a limit above its size.
#   document-seeds.sh <fixtures folder> <seeds folder> <target binary>
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
fixtures=$1
out=$2
mkdir -p "$out"
seed() {  # route (0 text, 1 RTF, 2 binary), file
  { printf "\\x$(printf '%02x' $((0xFC | $1)))"; head -c 16000 "$2"; } >"$out/$1-$(basename "$2")"
}
seed 0 "$fixtures/viewer/utf8.txt"
seed 0 "$fixtures/viewer/cp1252.txt"
for f in "$root"/platform/document/rtf/fuzz/corpus/*.rtf; do seed 1 "$f"; done
seed 2 "$fixtures/viewer/tune.mid"
