#!/usr/bin/env bash
# The RTF reader's fuzz target alone (see CMakeLists.txt here and scripts/fuzz.sh):
#
#   platform/document/rtf/fuzz/run-fuzz.sh [seconds]        (default 600)
#
# An input it reports becomes a row of loadsWhatCanBeReadOfBadInput in
# platform/document/rtf/tests; the seeds in corpus/ are real documents of both writers
# and a few hand-made ones.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../../../scripts/fuzz.sh" "${1:-600}" rtf
