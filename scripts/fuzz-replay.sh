#!/usr/bin/env bash
# Runs a fuzz target once over every input of its corpus, as a regression run
# (no fuzzing, no new inputs written):
#
#   scripts/fuzz-replay.sh <target binary> <corpus folder> [libFuzzer option ...]
#
# Fails when an input makes a report (a crash, a sanitizer's report, a
# harness's check, a run over 60 s) or when the corpus holds nothing.
set -euo pipefail
binary=$1
corpus=$2
shift 2
mapfile -t inputs < <(find "$corpus" -type f ! -name '.*' | sort)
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
