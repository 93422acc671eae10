#!/usr/bin/env bash
# The text target's seeds: the suite's text files, and one in each UTF-16
# order with its byte order mark, each behind the byte that sets the bound
# above its size.
#   textfile-seeds.sh <fixtures folder> <seeds folder> <target binary>
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out"
for f in "$fixtures"/viewer/utf8.txt "$fixtures"/viewer/cp1252.txt; do
  { printf '\xff'; cat "$f"; } >"$out/$(basename "$f")"
done
for order in LE BE; do
  { printf '\xff'; iconv -f UTF-8 -t "UTF-16$order" <<<$'\xef\xbb\xbffirst line\r\nsecond \xc3\xa9 line'; } >"$out/utf16-$order.txt"
done
