#!/usr/bin/env bash
# Builds every fuzz target of the tree with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs them side by side for a time limit:
#
#   scripts/fuzz.sh [seconds] [target ...]     (default 600 s, all targets)
#   make fuzz FUZZ_SECONDS=600 [FUZZ_TARGETS="ini rtf"]
#
# A target is a <name>.target file in a fuzz/ folder beside its reader, sourced
# here with $root (the tree), $here (its folder) and $fixtures set; it fills
#   sources  the .cpp files (from the top of the tree), harness first
#   moc      headers with Q_OBJECT classes
#   pkgs     pkg-config modules;  libs  further linker flags
#   options  libFuzzer options (-max_len, -dict ...)
#   seeds    files and folders to start from
# Seeds are hand-made files in the fuzz folders and the fixtures the test
# suite's own scripts make (written to $FUZZ_WORK/fixtures, again whenever
# those scripts change).
# Work files go to $FUZZ_WORK (default /tmp/tessaly-fuzz)/<name>/: the binary,
# the corpus grown, log.txt, and any crash-/leak-/timeout-/oom- input, which
# becomes a regression case in the reader's test. Targets run under nice; the
# builds use at most 4 jobs. Exit status 1 when any target found something or
# did not run to its end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
work=${FUZZ_WORK:-/tmp/tessaly-fuzz}
fixtures="$work/fixtures"
mkdir -p "$work"

mapfile -t all < <(cd "$root" && find . -path ./build -prune -o -path '*/build*' -prune -o \
                     -path '*/fuzz/*.target' -print | sed 's|^\./||' | sort)
declare -A file_of=()
for f in "${all[@]}"; do
  file_of[$(basename "$f" .target)]="$f"
done
if (($# > 0)); then names=("$@"); else names=(); for f in "${all[@]}"; do names+=("$(basename "$f" .target)"); done; fi
for n in "${names[@]}"; do
  [[ -n "${file_of[$n]:-}" ]] || { echo "no fuzz target named $n (known: ${!file_of[*]})" >&2; exit 2; }
done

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

flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

define() {  # name -> sets sources pkgs libs options seeds
  sources=() moc=() pkgs=() libs=() options=() seeds=()
  here="$root/$(dirname "${file_of[$1]}")"
  # shellcheck disable=SC1090
  source "$root/${file_of[$1]}"
}

build() {
  local name=$1 out="$work/$1"
  define "$name"
  mkdir -p "$out/corpus"
  local srcs=() cflags=() lflags=()
  for s in "${sources[@]}"; do srcs+=("$root/$s"); done
  for h in "${moc[@]}"; do
    /usr/lib/qt6/libexec/moc -I"$root" "$root/$h" -o "$out/moc_$(basename "$h" .h).cpp"
    srcs+=("$out/moc_$(basename "$h" .h).cpp")
  done
  if ((${#pkgs[@]})); then
    read -ra cflags <<<"$(pkg-config --cflags "${pkgs[@]}")"
    read -ra lflags <<<"$(pkg-config --libs "${pkgs[@]}")"
  fi
  clang++ "${flags[@]}" -I"$root" "${cflags[@]}" "${srcs[@]}" "${lflags[@]}" "${libs[@]}" -o "$out/$name.new" \
    >"$out/build.txt" 2>&1 || { cat "$out/build.txt" >&2; echo "building $name failed" >&2; return 1; }
  mv "$out/$name.new" "$out/$name"
}

echo "building: ${names[*]}"
pids=()
for n in "${names[@]}"; do
  while (($(jobs -rp | wc -l) >= 4)); do wait -n || true; done
  build "$n" &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
((failed == 0)) || exit 1

echo "running each for $seconds s"
for n in "${names[@]}"; do
  (
    define "$n"
    out="$work/$n"
    rm -f "$out/log.txt"
    mkdir -p "$out/artifacts" "$out/runtime"
    chmod 700 "$out/runtime"
    # libFuzzer takes folders: single seed files are gathered into one.
    dirs=()
    rm -rf "$out/seeds"
    for s in "${seeds[@]}"; do
      if [[ -d "$s" ]]; then dirs+=("$s"); else mkdir -p "$out/seeds"; cp "$s" "$out/seeds/"; fi
    done
    [[ ! -d "$out/seeds" ]] || dirs+=("$out/seeds")
    cd "$out"
    export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime"
    exec nice -n 10 "./$n" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/" "${options[@]}" "$out/corpus" "${dirs[@]}" >"$out/log.txt" 2>&1
  ) &
done
wait || true

status=0
printf '%-10s %14s %8s %8s  %s\n' target executions seconds corpus findings
for n in "${names[@]}"; do
  out="$work/$n"
  runs=$(grep -so 'stat::number_of_executed_units: [0-9]*' "$out/log.txt" | tail -1 | grep -o '[0-9]*$' || true)
  secs=$(grep -so 'Done [0-9]* runs in [0-9]* second' "$out/log.txt" | tail -1 | awk '{print $5}' || true)
  units=$(find "$out/corpus" -type f | wc -l)
  # slow-unit- inputs only took long (over 10 s, under the timeout): listed, not failures.
  mapfile -t found < <(find "$out/artifacts" -type f -newer "$out/$n" ! -name 'slow-unit-*' | sort)
  mapfile -t slow < <(find "$out/artifacts" -type f -newer "$out/$n" -name 'slow-unit-*' | sort)
  ((${#slow[@]} == 0)) || echo "$n: slow inputs: ${slow[*]}"
  ((${#found[@]} == 0)) || status=1
  # A run that ended before its time (its seeds not found, or libFuzzer
  # stopping) prints no final statistics.
  [[ -n "$runs" ]] || { status=1; found=("did not run to its end: $out/log.txt"); }
  printf '%-10s %14s %8s %8s  %s\n' "$n" "${runs:-?}" "${secs:-?}" "$units" "${found[*]:-none}"
done
exit $status
