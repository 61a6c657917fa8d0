#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for a bounded
# time, one after the other (the machine has two cores). Exits non-zero when a target finds a
# crash, a sanitizer report, a leak, a timeout or an allocation over the limit; the input that
# caused it is kept in build-fuzz/findings/.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
build=$root/build-fuzz

cxx=${CXX:-}
if [ -z "$cxx" ] || ! "$cxx" --version 2>/dev/null | grep -q clang; then
  cxx=$(command -v clang++ || command -v clang++-14 || true)
fi
[ -n "$cxx" ] || { echo "fuzz: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }

start=$(date +%s)
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)

# Seeds: the project's copy of the BMP suite (good, questionable and bad files) and small inputs
# built in code.
mkdir -p "$build/seeds/bmp" "$build/seeds/run" "$build/seeds/png" "$build/findings" \
         "$build/corpus/bmp" "$build/corpus/run" "$build/corpus/png"
"$build/make_seeds" "$build/seeds/bmp" "$build/seeds/run" "$build/seeds/png"
suite=$root/tests/data/bmpsuite
bmp_seeds=("$build/seeds/bmp" "$suite/g" "$suite/q" "$suite/b")

# Leaks are findings; UBSan stops at its first report (the targets are built without recovery).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
run_target() {
  local name=$1
  shift
  local log=$build/findings/$name.log
  echo "fuzz: $name for $seconds s"
  # The corpus folder comes first: libFuzzer adds what it finds there and only reads the others.
  if "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$name-" -print_final_stats=1 "$@" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz: $name: FINDING (log: $log)" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error' "$log" | head -20 >&2 || true
    status=1
  fi
}

# The largest file of the suite is about 64 KiB.
run_target fuzz_bmp -max_len=70000 "$build/corpus/bmp" "${bmp_seeds[@]}"
# Small pictures: the target skips those declaring more than 4 million pixels.
run_target fuzz_png -max_len=20000 "$build/corpus/png" "$build/seeds/png"
# A 64 x 64 picture takes at most 4096 run bytes after the settings.
run_target fuzz_run -max_len=4200 -dict="$root/fuzz/settings.dict" "$build/corpus/run" "$build/seeds/run"

echo "fuzz: build $((built - start)) s, fuzzing $(($(date +%s) - built)) s"
exit "$status"
