#!/usr/bin/env bash
# Runs every test through ctest. Widget tests need an X server: without a
# display the whole run goes under a private Xvfb.
set -euo pipefail
build_dir=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -n 90 -s "-screen 0 1280x1024x24" ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
fi
exec ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
