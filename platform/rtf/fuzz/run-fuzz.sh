#!/usr/bin/env bash
# Builds the RTF reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a time limit:
#
#   platform/rtf/fuzz/run-fuzz.sh [seconds]        (default 600)
#
# Needs the Debian packages clang and libclang-rt-14-dev (and qt6-base-dev).
# Work files go to $FUZZ_WORK (default /tmp/tessaly-rtf-fuzz): the binary, the
# growing corpus, and any crash-*/timeout-*/oom-* input. Such an input becomes
# a row of loadsWhatCanBeReadOfBadInput in platform/rtf/tests/RtfReaderTest.cpp; the seeds
# in corpus/ are real documents of both writers and a few hand-made ones.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:-600}
work=${FUZZ_WORK:-/tmp/tessaly-rtf-fuzz}
mkdir -p "$work/corpus"

flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
# shellcheck disable=SC2046
clang++ "${flags[@]}" -I"$root" $(pkg-config --cflags Qt6Gui) \
  "$here/rtf_fuzz.cpp" "$root/platform/rtf/RtfReader.cpp" "$root/platform/rtf/RtfWriter.cpp" \
  "$root/platform/rtf/RtfCodePages.cpp" "$root/platform/rtf/RtfKeywords.cpp" "$root/platform/text/Text.cpp" \
  $(pkg-config --libs Qt6Gui) -o "$work/rtf_fuzz"

export QT_QPA_PLATFORM=offscreen
exec "$work/rtf_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
  -dict="$here/rtf.dict" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$here/corpus"
