#!/usr/bin/env bash
# Starts the demo on the user's display.
set -euo pipefail
build_dir=${1:-build}
exe="$build_dir/src/demo/cellaris"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run it headless with 'xvfb-run -a $exe' (or set DISPLAY)." >&2
  exit 1
fi
exec "$exe"
