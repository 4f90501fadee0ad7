#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder and runs every test there. The one leak suppressed
# is inside libdbus (reached through Qt's platform integration, not our code);
# any other leak, memory error or undefined behaviour fails the run.
#   scripts/check.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-asan}
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCELLARIS_SANITIZE=ON \
  -DCELLARIS_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
scripts/run-tests.sh "$build_dir"
