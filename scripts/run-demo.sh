#!/usr/bin/env bash
# Starts the demo on the user's display. Without a display it runs on a private
# X desktop and saves a screenshot, so a headless machine shows it works.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${1:-build}" && pwd)
exe="$build_dir/src/demo/cellaris"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi
shot="$build_dir/cellaris-screenshot.png"
echo "No display found: starting the demo on a private X desktop."
echo "To run it yourself from any folder: $here/with-desktop.sh $exe"
exec "$here/with-desktop.sh" bash -c '
  "$1" & pid=$!
  sleep 4
  if command -v import >/dev/null; then import -window root "$2" 2>/dev/null && echo "Screenshot: $2"; fi
  echo "The demo runs headless on display $DISPLAY (pid $pid); press Ctrl+C to stop it."
  wait $pid' _ "$exe" "$shot"
