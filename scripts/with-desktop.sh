#!/usr/bin/env bash
# Runs a command on a private X desktop: an Xvfb server with the openbox window
# manager, so focus, activation and window placement are a real desktop's.
# usage: with-desktop.sh command [args...]
set -euo pipefail

runtime=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the pipe.
exec {fd}<> <(:)
# The server and the window manager run in sessions of their own, so Ctrl+C in
# the terminal reaches only the command; they are stopped after it has ended.
setsid Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 20 -u "$fd" display_number
export DISPLAY=":$display_number"

setsid openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it owns the screen's manager selection.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
  sleep 0.1
done

"$@"
