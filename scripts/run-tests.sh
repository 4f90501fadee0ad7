#!/usr/bin/env bash
# Runs every test through ctest on a private X desktop (Xvfb with the openbox
# window manager), so widget tests see the focus and activation of a desktop
# and never touch the user's own display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${1:-build}
exec "$here/with-postgres.sh" "$here/with-desktop.sh" ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
