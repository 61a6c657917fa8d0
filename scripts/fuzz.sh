#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for a bounded
# time, one after the other (the machine has two cores). Exits non-zero when a target finds a
# crash, a sanitizer report, a leak, a timeout or an allocation over the limit; the input that
# caused it is kept in build-fuzz/findings/.
#
# Each target starts from its committed corpus, fuzz/corpus/<target>/, copied into the working
# corpus build-fuzz/corpus/<target>/, which is where libFuzzer adds what it finds: the committed
# one never grows in place. `--update-corpus` instead merges the working corpus into the
# committed one, keeping the fewest inputs that still reach every feature both reach (the
# committed corpus is meant to stay at tens to hundreds of small files).
#
# Every run ends with a table of what each target did: executions, seconds, executions per second
# and peak resident memory (also in build-fuzz/findings/summary.txt).
#
# The long campaign (outside CI, beside other work): `--campaign RUNS` runs each target until it
# has executed RUNS inputs, with no time limit, `--jobs N` targets at once (default 1; the machine
# has two cores, so 2 runs two targets side by side). For instance
#   scripts/fuzz.sh --campaign 10000000 --jobs 2
# `--workers N` splits each target's executions over N processes that share its working corpus
# (libFuzzer rereads the corpus folder, so what one finds the others take up); on a machine of
# more cores, `--jobs 3 --workers 2` runs all three targets on six. The working corpora keep what
# a campaign finds for --update-corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
#        scripts/fuzz.sh --campaign RUNS [--jobs N] [--workers N] [target ...]
#        scripts/fuzz.sh --update-corpus
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
update=0
runs=0
jobs=1
workers=1
seconds=60
while [ $# -gt 0 ]; do
  case $1 in
    --update-corpus) update=1 ;;
    --campaign) runs=${2:?--campaign needs a number of executions}; shift ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift ;;
    --workers) workers=${2:?--workers needs a number}; shift ;;
    fuzz_*) only+=("$1") ;;
    *) seconds=$1 ;;
  esac
  shift
done
targets=(fuzz_bmp fuzz_png fuzz_tiff fuzz_jpeg fuzz_run fuzz_strokes fuzz_writers fuzz_options)
[ -n "${only+x}" ] && targets=("${only[@]}")
build=$root/build-fuzz

cxx=${CXX:-}
if [ -z "$cxx" ] || ! "$cxx" --version 2>/dev/null | grep -q clang; then
  cxx=$(command -v clang++ || command -v clang++-14 || true)
fi
[ -n "$cxx" ] || { echo "fuzz: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }

# libspng's source, Debian's package of the version installed, so that fuzz_png covers and
# sanitises the decoder too. It needs deb-src lines in apt's sources (and dpkg-dev); without them
# fuzz_png runs over the system's library, uninstrumented, and says so.
spng_source=''
if [ ! -d "$build/spng-source" ] && command -v apt-get >/dev/null && command -v dpkg-source >/dev/null; then
  mkdir -p "$build/spng-fetch"
  if (cd "$build/spng-fetch" && apt-get source -q libspng >/dev/null 2>&1); then
    mv "$(find "$build/spng-fetch" -mindepth 1 -maxdepth 1 -type d -name 'libspng-*' | head -1)" "$build/spng-source"
  fi
  rm -rf "$build/spng-fetch"
fi
if [ -f "$build/spng-source/spng/spng.c" ]; then
  spng_source=$build/spng-source
else
  echo "fuzz: libspng's source could not be fetched (apt-get source libspng needs deb-src in apt's sources);" \
       "fuzz_png runs over the system's libspng, which is neither covered nor sanitised" >&2
fi
cc=${cxx/clang++/clang}

start=$(date +%s)
# The JPEG reader's C part is built by the matching clang.
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDALJICE_SPNG_SOURCE="$spng_source" >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)

# Seeds: the project's copy of the BMP suite (good, questionable and bad files) and small inputs
# built in code.
mkdir -p "$build/seeds/bmp" "$build/seeds/run" "$build/seeds/png" "$build/findings"
for name in "${targets[@]}"; do mkdir -p "$build/corpus/$name"; done
"$build/make_seeds" "$build/seeds/bmp" "$build/seeds/run" "$build/seeds/png"
suite=$root/tests/data/bmpsuite
bmp_seeds=("$build/seeds/bmp" "$suite/g" "$suite/q" "$suite/b")
for name in "${targets[@]}"; do
  # -n: what the working corpus found in earlier runs stays.
  [ -d "$root/fuzz/corpus/$name" ] && cp -n "$root/fuzz/corpus/$name"/* "$build/corpus/$name"/ 2>/dev/null || true
done

# Leaks are findings; UBSan stops at its first report (the targets are built without recovery).
# A quarantine of 64 MiB (instead of 256) keeps each target's resident memory near what its inputs
# need; freed memory is still held back long enough to catch a use after free within one input.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if [ "$update" = 1 ]; then
  for name in "${targets[@]}"; do
    fresh=$build/corpus-merged/$name
    rm -rf "$fresh" && mkdir -p "$fresh"
    # The seeds go in too: libFuzzer adds to the working corpus only what it found itself.
    case $name in
      fuzz_bmp) limit=70000 seeds=("${bmp_seeds[@]}") ;;
      fuzz_png) limit=20000 seeds=("$build/seeds/png" "$root/tests/data/pngsuite/suite") ;;
      fuzz_tiff | fuzz_jpeg) limit=30000 seeds=() ;;
      fuzz_run) limit=4200 seeds=("$build/seeds/run") ;;
      # Their seeds are the committed corpus itself, which began as a few hand-made inputs.
      fuzz_strokes) limit=4200 seeds=("$root/fuzz/corpus/$name") ;;
      fuzz_writers) limit=4800 seeds=("$root/fuzz/corpus/$name") ;;
      fuzz_options) limit=2048 seeds=("$root/fuzz/corpus/$name") ;;
    esac
    "$build/$name" -merge=1 -max_len="$limit" -timeout=10 -rss_limit_mb=2048 "$fresh" \
      "$build/corpus/$name" "${seeds[@]}" >"$build/findings/$name-merge.log" 2>&1
    rm -rf "$root/fuzz/corpus/$name" && mkdir -p "$root/fuzz/corpus/$name"
    cp "$fresh"/* "$root/fuzz/corpus/$name"/
    echo "fuzz: fuzz/corpus/$name: $(ls "$fresh" | wc -l) files, $(du -sk "$fresh" | cut -f1) KiB"
  done
  exit 0
fi

# The time limit of a bounded run, or the executions of a campaign.
if [ "$runs" -gt 0 ]; then
  bound=(-runs="$(((runs + workers - 1) / workers))" -max_total_time=0)
  echo "fuzz: campaign of $runs executions per target, $jobs at once, $workers processes each"
else
  workers=1
  bound=(-max_total_time="$seconds")
fi

# The arguments of each target: the corpus folder first (libFuzzer adds what it finds there and
# only reads the others), then its seeds.
arguments_of() {
  case $1 in
    # The largest file of the suite is about 64 KiB.
    fuzz_bmp) echo -max_len=70000 "$build/corpus/fuzz_bmp" "${bmp_seeds[@]}" ;;
    # Small pictures: the target skips those declaring more than 256 Ki pixels.
    fuzz_png) echo -max_len=20000 "$build/corpus/fuzz_png" "$build/seeds/png" "$root/tests/data/pngsuite/suite" ;;
    # The small pictures of tests/data/scans are the committed corpus.
    fuzz_tiff | fuzz_jpeg) echo -max_len=30000 "$build/corpus/$1" ;;
    # A 64 x 64 picture takes at most 4096 run bytes after the settings.
    fuzz_run) echo -max_len=4200 -dict="$root/fuzz/settings.dict" "$build/corpus/fuzz_run" "$build/seeds/run" ;;
    # A 64 x 64 picture of runs after the options and settings.
    fuzz_strokes) echo -max_len=4200 -dict="$root/fuzz/settings.dict" "$build/corpus/fuzz_strokes" ;;
    # 31 lines, segments and refined segments and a 64 x 64 picture of one byte a pixel.
    fuzz_writers) echo -max_len=4800 "$build/corpus/fuzz_writers" ;;
    fuzz_options) echo -max_len=2048 -dict="$root/fuzz/options.dict" "$build/corpus/fuzz_options" ;;
  esac
}

# One process of a target; its log is the target's log, or the target's log with the worker's
# number for a campaign of several workers.
run_worker() {
  local name=$1 log=$2
  # shellcheck disable=SC2046  # the arguments are words without spaces
  "$build/$name" "${bound[@]}" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/findings/$name-" \
    -print_final_stats=1 $(arguments_of "$name") >"$log" 2>&1
}

logs_of() {
  if [ "$workers" = 1 ]; then echo "$build/findings/$1.log"; else
    for ((w = 1; w <= workers; w++)); do echo "$build/findings/$1.$w.log"; done
  fi
}

run_target() {
  local name=$1 started failed=0 log
  local -a worker_pids=()
  started=$(date +%s)
  for log in $(logs_of "$name"); do
    run_worker "$name" "$log" &
    worker_pids+=($!)
  done
  for pid in "${worker_pids[@]}"; do wait "$pid" || failed=1; done
  if [ "$failed" = 0 ]; then
    echo "ok $(($(date +%s) - started))" >"$build/findings/$name.status"
  else
    echo "FINDING $(($(date +%s) - started))" >"$build/findings/$name.status"
  fi
}

# The sum over a target's logs of one of libFuzzer's final figures (max: the largest).
figure_of() {
  local name=$1 stat=$2 how=${3:-sum}
  # shellcheck disable=SC2046
  grep -h -m1 "stat::$stat" $(logs_of "$name") 2>/dev/null |
    awk -v how="$how" '{ if (how == "max") { if ($2 > v) v = $2 } else v += $2; n++ } END { if (n) print v }'
}

pids=()
for name in "${targets[@]}"; do
  if [ "$runs" -gt 0 ]; then echo "fuzz: $name until $runs executions"; else echo "fuzz: $name for $seconds s"; fi
  run_target "$name" &
  pids+=($!)
  # At most `jobs` targets at once.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait

status=0
summary=$build/findings/summary.txt
printf '%-9s %12s %9s %10s %9s  %s\n' target executions seconds "execs/s" "peak MB" outcome >"$summary"
for name in "${targets[@]}"; do
  read -r outcome took <"$build/findings/$name.status"
  executed=$(figure_of "$name" number_of_executed_units)
  rate=$(figure_of "$name" average_exec_per_sec)
  peak=$(figure_of "$name" peak_rss_mb max)
  printf '%-9s %12s %9s %10s %9s  %s\n' "$name" "${executed:-?}" "$took" "${rate:-?}" "${peak:-?}" "$outcome" >>"$summary"
  if [ "$outcome" != ok ]; then
    echo "fuzz: $name: FINDING (logs: $(logs_of "$name" | tr '\n' ' '))" >&2
    # shellcheck disable=SC2046
    grep -h -E 'ERROR|SUMMARY|Test unit written|runtime error' $(logs_of "$name") | head -20 >&2 || true
    status=1
  fi
done
cat "$summary"
echo "fuzz: build $((built - start)) s, fuzzing $(($(date +%s) - built)) s"
exit "$status"
