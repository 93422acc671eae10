#!/usr/bin/env bash
# Runs each benchmark given, one after the other, and reports at the end which
# of them missed a target (exited non-zero) instead of stopping at the first.
# A benchmark preceded by --openbox runs on an X server of its own with
# openbox managing its windows; the others run headless.
#   run-all.sh [--openbox] BENCHMARK ...
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
missed=()
met=()
mode=()
started=$(date +%s)
for arg in "$@"; do
  if [[ "$arg" == --openbox ]]; then
    mode=(--openbox)
    continue
  fi
  name=$(basename "$arg")
  echo "== $name"
  begin=$(date +%s)
  if "$here/tests/run-test.sh" "${mode[@]}" "$arg"; then
    met+=("$name")
  else
    missed+=("$name (exit $?)")
  fi
  echo "-- $name: $(( $(date +%s) - begin )) s"
  mode=()
done
echo "== all benchmarks: $(( $(date +%s) - started )) s"
echo "met their targets: ${met[*]:-none}"
if ((${#missed[@]})); then
  echo "missed a target: ${missed[*]}"
  exit 1
fi
echo "all benchmarks met their targets"
