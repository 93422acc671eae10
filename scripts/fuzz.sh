#!/usr/bin/env bash
# Builds the readers' fuzz targets through CMake (TESSALY_FUZZ: clang,
# libFuzzer, AddressSanitizer, UBSan; the tree and the C libraries the readers
# hand their input to built with that instrumentation) and runs each for a
# time, at most FUZZ_JOBS (4) at once, under nice:
#
#   scripts/fuzz.sh [seconds] [target ...]     (default 600 s, all targets)
#   make fuzz FUZZ_SECONDS=600 [FUZZ_TARGETS="ini rtf"]
#
# A target is a tessaly_add_fuzz_target in a fuzz/ folder beside its reader
# (cmake/Tessaly.cmake). Its corpus is kept in the repository, in that folder:
# a run starts from it, from the suite's fixtures the target names (made by
# the suite's own scripts into $FUZZ_WORK/fixtures, again whenever those
# scripts change) and from the seeds its seed script makes, and afterwards
# merges back into it what reached code no input of it reached (libFuzzer's
# -merge=1), so the next run, and the replay of every corpus input in CI
# (ctest -L fuzz in the fuzz build), start from there. Commit the corpora.
#
# Work files go to $FUZZ_WORK (default /tmp/tessaly-fuzz)/<name>/: the corpus
# grown, log.txt, coverage.txt, and any crash-/leak-/timeout-/oom- input: a
# finding, to be kept in the corpus (listed in its open-findings until the
# reader is mended, see scripts/fuzz-replay.sh) and as a case in the reader's
# test. The
# build is $FUZZ_BUILD (default build-fuzz in the tree), at most 4 jobs.
# Prints per target the executions, the edges reached (all, and those inside
# the instrumented libraries) and the findings; exit status 1 when any target
# found something or did not run to its end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
work=${FUZZ_WORK:-/tmp/tessaly-fuzz}
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-4}
fixtures="$work/fixtures"
mkdir -p "$work"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF >"$work/configure.txt" 2>&1 ||
  { cat "$work/configure.txt" >&2; echo "configuring the fuzz build failed" >&2; exit 1; }
mapfile -t all < <(find "$build/fuzz-targets" -maxdepth 1 -type f -printf '%f\n' | sort)
if (($# > 0)); then names=("$@"); else names=("${all[@]}"); fi
for n in "${names[@]}"; do
  [[ -f "$build/fuzz-targets/$n" ]] || { echo "no fuzz target named $n (known: ${all[*]})" >&2; exit 2; }
done
targets=()
for n in "${names[@]}"; do targets+=("${n}_fuzz"); done
echo "building: ${names[*]}"
nice cmake --build "$build" --target "${targets[@]}" -j 4 >"$work/build.txt" 2>&1 ||
  { tail -40 "$work/build.txt" >&2; echo "building the fuzz targets failed" >&2; exit 1; }

# The fixtures of the suite's own scripts, made again when a script changes.
fixture_scripts=(platform/fileformats/tests/ParadoxFixtureWriter.cpp platform/fileformats/tests/make-table-fixtures.sh
                 platform/fileformats/tests/write-xbase-tables.py accessories/tests/make-viewer-fixtures.sh
                 accessories/tests/make-icons.sh scripts/make-test-disc.sh)
stamp=$(cd "$root" && cat "${fixture_scripts[@]}" | sha1sum)
if [[ "$(cat "$fixtures/made" 2>/dev/null)" != "$stamp" ]]; then
  rm -rf "$fixtures"
  mkdir -p "$fixtures"
  # shellcheck disable=SC2046
  g++ -std=c++20 -O1 -o "$fixtures/paradox-writer" "$root/platform/fileformats/tests/ParadoxFixtureWriter.cpp" \
    $(pkg-config --cflags --libs pxlib)
  bash "$root/accessories/tests/make-viewer-fixtures.sh" "$fixtures/viewer" "$fixtures/paradox-writer" >/dev/null
  bash "$root/accessories/tests/make-icons.sh" "$fixtures/icons" "$(command -v convert-im6.q16 || command -v convert)" \
    "$(command -v icotool)" >/dev/null
  bash "$root/scripts/make-test-disc.sh" "$fixtures/disc" >/dev/null
  echo "$stamp" >"$fixtures/made"
fi

define() {  # name -> binary corpus options seeds seed_script environment
  binary='' corpus='' options=() seeds=() seed_script='' environment=()
  # shellcheck disable=SC1090
  source "$build/fuzz-targets/$1"
}

# Edges reached by the corpus, all and inside the instrumented libraries
# (their sources are under the build's fuzz-deps folder).
coverage() {
  local out=$1
  "$binary" -runs=0 -print_coverage=1 -rss_limit_mb=3072 -timeout=60 "${options[@]}" "$corpus" \
    >"$out/coverage.txt" 2>&1 || true
  awk -v libs="$build/fuzz-deps/src/" '
    /^COVERED_FUNC:/ { split($5, e, "/"); all += e[1]; if (index($0, libs)) inside += e[1] }
    END { printf "%d %d\n", all, inside }' "$out/coverage.txt"
}

run() {
  local n=$1 out="$work/$1"
  define "$n"
  rm -rf "$out/seeds" "$out/artifacts"
  mkdir -p "$out/corpus" "$out/artifacts" "$out/runtime" "$corpus"
  chmod 700 "$out/runtime"
  local dirs=("$corpus")
  # libFuzzer takes folders: single seed files are gathered into one.
  for s in "${seeds[@]}"; do mkdir -p "$out/seeds"; cp "$s" "$out/seeds/"; done
  [[ -z "$seed_script" ]] || bash "$seed_script" "$fixtures" "$out/seeds" "$binary" ||
    echo "$n: its seed script failed" >&2
  [[ ! -d "$out/seeds" ]] || dirs+=("$out/seeds")
  cd "$out"
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime"
  ((${#environment[@]} == 0)) || export "${environment[@]}"
  # In libFuzzer's fork mode a finding is kept and the run goes on, so that a
  # known one (an open finding of the corpus) does not end it at the start.
  nice -n 10 "$binary" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=3072 -artifact_prefix="$out/artifacts/" "${options[@]}" "$out/corpus" "${dirs[@]}" \
    >"$out/log.txt" 2>&1 || true
  # What reached new code goes back into the repository's corpus; the
  # findings stay out of it until they are mended.
  nice -n 10 "$binary" -merge=1 -timeout=20 -rss_limit_mb=3072 "${options[@]}" "$corpus" "$out/corpus" \
    "${dirs[@]:1}" >"$out/merge.txt" 2>&1 || echo "$n: the merge stopped early, see $out/merge.txt" >&2
  coverage "$out" >"$out/edges.txt"
}

echo "running each for $seconds s, $jobs at once"
for n in "${names[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run "$n" &
done
wait || true

status=0
printf '%-10s %14s %8s %8s %8s %10s  %s\n' target executions seconds corpus edges "in libs" findings
for n in "${names[@]}"; do
  out="$work/$n"
  define "$n"
  # The fork mode's last progress line: "#runs: cov: ... time: Ns ...".
  last=$(grep -s '^#[0-9]*: cov: ' "$out/log.txt" | tail -1 || true)
  runs=$(sed -n 's/^#\([0-9]*\): .*/\1/p' <<<"$last")
  secs=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
  units=$(find "$corpus" -type f | wc -l)
  read -r edges inside <"$out/edges.txt" || true
  # slow-unit- inputs only took long (over 10 s, under the timeout): listed, not failures.
  mapfile -t found < <(find "$out/artifacts" -type f ! -name 'slow-unit-*' | sort)
  mapfile -t slow < <(find "$out/artifacts" -type f -name 'slow-unit-*' | sort)
  ((${#slow[@]} == 0)) || echo "$n: slow inputs: ${slow[*]}"
  ((${#found[@]} == 0)) || status=1
  # A run that ended before its time (its seeds not found, or libFuzzer
  # stopping) says nothing of the time it ran.
  [[ -n "$secs" ]] && ((secs + 30 >= seconds)) || { status=1; found+=("did not run to its end: $out/log.txt"); }
  summary=none
  ((${#found[@]} == 0)) || summary="${#found[@]}: ${found[0]}${found[1]:+ ...}"
  printf '%-10s %14s %8s %8s %8s %10s  %s\n' "$n" "${runs:-?}" "${secs:-?}" "$units" "${edges:-?}" "${inside:-?}" \
    "$summary"
done
exit $status
