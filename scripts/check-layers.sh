#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The folders are
# layered, each building only on those below it:
#   platform, resources  <-  editing, calc, tools, accessories  <-  shell  <-  app
# testing/ (support of the tests and benchmarks) sits beside platform.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]="platform"
  [resources]="resources"
  [testing]="testing platform resources"
  [editing]="editing platform resources"
  [calc]="calc platform resources"
  [tools]="tools platform resources"
  [accessories]="accessories platform resources"
  [shell]="shell editing calc tools accessories platform resources"
  [app]="app shell editing calc tools accessories platform resources"
)
breaches=0
for folder in "${!allowed[@]}"; do
  [[ -d $folder ]] || { echo "missing folder: $folder" >&2; exit 2; }
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    top=${header%%/*}
    [[ $header == */* ]] || continue           # a header of the same folder
    [[ -v allowed[$top] ]] || continue          # not a project folder
    ok=0
    for a in ${allowed[$folder]}; do [[ $top == "$a" ]] && ok=1; done
    # Tests may use the shared test support.
    if [[ $top == testing && $file == */tests/* ]]; then ok=1; fi
    if ((!ok)); then
      echo "layer breach: $file includes $header"
      breaches=$((breaches + 1))
    fi
  done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"' "$folder" || true)
done
if ((breaches)); then
  echo "$breaches include(s) reach above their folder's layer" >&2
  exit 1
fi
echo "layers: every include reaches only downward"
