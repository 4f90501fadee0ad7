#!/usr/bin/env bash
# Runs a command on a private X desktop: an Xvfb server with the openbox window
# manager, so focus, activation and window placement are a real desktop's, and
# a private D-Bus session bus with the accessibility (AT-SPI) bus on it, so
# tests read the programs as a screen reader does.
# usage: with-desktop.sh command [args...]
set -euo pipefail

runtime=$(mktemp -d)
cleanup() {
  [ -n "${atspi_pid:-}" ] && kill "$atspi_pid" 2>/dev/null || true
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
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

# The session bus and the accessibility bus belong to this desktop alone; a
# machine without them (no at-spi2-core) runs the command all the same, and
# the accessibility tests say what is missing.
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 \
    3>"$runtime/bus-address" 4>"$runtime/bus-pid" </dev/null >/dev/null 2>&1 || true
  if [ -s "$runtime/bus-address" ]; then
    bus_pid=$(cat "$runtime/bus-pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$runtime/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    launcher=""
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
      [ -x "$candidate" ] && launcher=$candidate && break
    done
    if [ -n "$launcher" ]; then
      setsid "$launcher" --launch-immediately >"$runtime/atspi.log" 2>&1 &
      atspi_pid=$!
      # Ready once the launcher owns its name on the session bus.
      for _ in $(seq 50); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
             org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "true"; then
          break
        fi
        sleep 0.1
      done
    fi
  fi
fi

"$@"
