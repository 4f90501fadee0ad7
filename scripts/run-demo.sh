#!/usr/bin/env bash
# Starts the demo on the user's display. Without a display it runs on a
# private X desktop long enough to save a screenshot, then ends cleanly, so a
# headless machine shows it works.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${1:-build}" && pwd)
exe="$build_dir/src/demo/cellaris"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Job control gives the program the terminal's foreground: Ctrl+C reaches
  # it alone, it closes its database and ends, and make ends without error.
  set -m
  status=0
  "$exe" || status=$?
  exit "$status"
fi

shot="$build_dir/cellaris-screenshot.png"
echo "No display found: starting the demo on a private X desktop for a screenshot."
"$here/with-desktop.sh" bash -c '
  "$1" & pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  import -window root "$2" 2>/dev/null || xwd -root -silent | convert xwd:- "$2"
  kill -TERM "$pid"
  wait "$pid"' _ "$exe" "$shot"
echo "The demo started and ended cleanly. Its screenshot: $shot"
echo "To use the demo, run it on a desktop: from a terminal of your desktop session"
echo "(or over 'ssh -X'), run 'make run' in $(dirname "$build_dir") or start $exe"
