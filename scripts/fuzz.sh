#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while.
#   scripts/fuzz.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCELLARIS_FUZZ=ON -DCELLARIS_TESTS=OFF -DCELLARIS_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd fuzz && ls -d */ | tr -d /)
fi
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/$t/seeds" ] && seeds=("fuzz/$t/seeds")
  echo "== $t for ${seconds}s"
  QT_QPA_PLATFORM=offscreen "build-fuzz/fuzz/$t/$t" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "${seeds[@]}"
done
