#!/usr/bin/env bash
# Runs each benchmark given, one after the other, and reports at the end which
# of them missed a target (exited non-zero) instead of stopping at the first.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
missed=()
for bench in "$@"; do
  echo "== $(basename "$bench")"
  "$here/tests/run-test.sh" "$bench" || missed+=("$(basename "$bench")")
done
if ((${#missed[@]})); then
  echo "missed a target: ${missed[*]}"
  exit 1
fi
echo "all benchmarks met their targets"
