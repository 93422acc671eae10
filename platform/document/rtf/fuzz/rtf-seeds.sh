#!/usr/bin/env bash
# A large seed for the RTF target: about 600 KB, the bodies of the corpus's
# documents repeated inside one document.
#   rtf-seeds.sh <fixtures folder> <seeds folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$2
mkdir -p "$out"
{ printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n'
  for _ in $(seq 1 60); do
    for f in "$here"/corpus/*.rtf; do printf '{'; tail -c +2 "$f" | head -c 10000; printf '}\\par\n'; done
  done
  printf '}\n'; } >"$out/large.rtf"
