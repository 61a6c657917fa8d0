#!/usr/bin/env bash
# Builds the whole project and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc) into build-asan/ and runs every test there. Any sanitizer report, leaks included, fails
# the test it happens in and so the script.
# Usage: scripts/sanitize.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

start=$(date +%s)
# The sanitizers make the build slow, not wrong: an optimised build keeps the run short.
cmake -S . -B build-asan -DDALJICE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build-asan -j"$jobs"
built=$(date +%s)

# halt_on_error with -fno-sanitize-recover makes the first report end the process with an error.
# Qt's window test runs clean under LeakSanitizer here, so nothing is suppressed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

cd build-asan
status=0
ctest --output-on-failure -j"$jobs" --timeout 900 || status=$?
finished=$(date +%s)
echo "sanitize: build $((built - start)) s, tests $((finished - built)) s"
exit "$status"
