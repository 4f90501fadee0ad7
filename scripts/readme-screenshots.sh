#!/usr/bin/env bash
# Takes the README's screenshots anew from the real program on a private X
# desktop, so they show what the demo looks like today.
#   scripts/readme-screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
exec scripts/with-desktop.sh python3 tests/e2e/readme_shots.py \
  "$build_dir/src/demo/cellaris" "$build_dir/sample-data" docs/screenshots
