#!/usr/bin/env bash
# Runs a fuzz target once over every input of its corpus, as a regression run
# (no fuzzing, no new inputs written):
#
#   scripts/fuzz-replay.sh <target binary> <corpus folder> [libFuzzer option ...]
#
# Fails when an input makes a report (a crash, a sanitizer's report, a
# harness's check, a run over 60 s) or when the corpus holds nothing. The
# corpus's open findings (the file <corpus>.open-findings beside it: an input's name,
# then what it shows, one a line) are listed and left out until their reader
# is mended and the line goes.
set -euo pipefail
binary=$1
corpus=$2
shift 2
open="$corpus.open-findings"
declare -A skip=()
if [[ -f "$open" ]]; then
  while read -r name reason; do
    [[ -n "$name" && "$name" != \#* ]] || continue
    skip[$name]=1
    echo "open finding, not replayed: $name: $reason"
  done <"$open"
fi
inputs=()
while IFS= read -r f; do
  [[ -n "${skip[$(basename "$f")]:-}" ]] || inputs+=("$f")
done < <(find "$corpus" -type f ! -name '.*' | sort)
((${#inputs[@]} > 0)) || { echo "no inputs in $corpus" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
# The inputs in batches, so that no command line grows too long; each batch
# ends at the first input that makes a report.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for ((i = 0; i < ${#inputs[@]}; i += 200)); do
  status=0
  "$binary" -timeout=60 -rss_limit_mb=3072 "$@" "${inputs[@]:i:200}" >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$log" >&2
    echo "$(basename "$binary"): an input of $corpus made a report (exit $status)" >&2
    exit 1
  fi
done
echo "$(basename "$binary"): ${#inputs[@]} inputs of $corpus ran without a report"
