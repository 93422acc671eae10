#!/usr/bin/env bash
# Fails when a file includes a header of a layer it must not build on. The
# folders are layered, each building only on those below it:
#   platform, resources  <-  editing, calc, tools, accessories  <-  shell  <-  app
# testing/ (support of the tests, benchmarks and fuzz targets) sits beside
# platform. Inside platform/ the wings are layers of their own:
#   document/text (the text rules) and Errors.h  <-  document, system, dialogs,
#   fileformats  <-  media (whose bars use the dialogs' error guard)
# so the document never reaches media, fileformats or system, and neither
# media nor fileformats reach accessories (or anything above platform).
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer a path belongs to: its top folder, or its wing inside platform/.
layer_of() {
  case $1 in
    platform/document/text/*) echo platform/text ;;
    platform/Errors.h) echo platform/errors ;;
    platform/*/*) local rest=${1#platform/}; echo "platform/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

base="platform/text platform/errors"
wings="platform/document platform/system platform/dialogs platform/fileformats platform/media $base"
declare -A allowed=(
  [platform/text]="platform/text"
  [platform/errors]="platform/errors"
  [platform/document]="platform/document $base"
  [platform/system]="platform/system $base"
  [platform/dialogs]="platform/dialogs $base"
  [platform/fileformats]="platform/fileformats $base"
  [platform/media]="platform/media platform/dialogs $base"
  [resources]="resources"
  [testing]="testing $wings resources"
  [editing]="editing $wings resources"
  [calc]="calc $wings resources"
  [tools]="tools $wings resources"
  [accessories]="accessories $wings resources"
  [shell]="shell editing calc tools accessories $wings resources"
  [app]="app shell editing calc tools accessories $wings resources"
)
breaches=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
  [[ $header == */* ]] || continue              # a header of the same folder
  from=$(layer_of "$file")
  to=$(layer_of "$header")
  [[ -v allowed[$to] ]] || continue             # not a project folder
  [[ -v allowed[$from] ]] || { echo "no layer known for $file" >&2; exit 2; }
  ok=0
  for a in ${allowed[$from]}; do [[ $to == "$a" ]] && ok=1; done
  # Tests and fuzz targets may use the shared test support.
  if [[ $to == testing && ( $file == */tests/* || $file == */fuzz/* ) ]]; then ok=1; fi
  if ((!ok)); then
    echo "layer breach: $file ($from) includes $header ($to)"
    breaches=$((breaches + 1))
  fi
done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"' \
           platform resources testing editing calc tools accessories shell app || true)
if ((breaches)); then
  echo "$breaches include(s) reach a layer their own does not build on" >&2
  exit 1
fi
echo "layers: every include reaches only downward"
