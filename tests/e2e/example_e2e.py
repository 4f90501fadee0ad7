#!/usr/bin/env python3
"""Drives the example program, built against an installed Cellaris, with real
keystrokes under the test X server, and reads what it wrote from its SQLite
file.

usage: example_e2e.py <cellaris_example executable> <work folder> <screenshot folder>
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_e2e import Checks, Shot, wait_window, xdotool  # noqa: E402


def stored(database, event):
    with sqlite3.connect(database) as db:
        row = db.execute("select VenueNo, Note, SoldOut from Events where EventNo = ?",
                         (event,)).fetchone()
    return row


def keys(*names):
    for name in names:
        xdotool("key", name)
        time.sleep(0.3)


def typed(text):
    xdotool("type", "--delay", "90", text)
    time.sleep(0.4)


def main():
    exe, work, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    check = Checks()

    # Bad input: no folder is a usage message, not a crash.
    bad = subprocess.run([exe], capture_output=True, text=True, timeout=30)
    check(bad.returncode == 2 and "usage" in bad.stderr,
          "no folder: exit %d, %r" % (bad.returncode, bad.stderr))

    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    proc = subprocess.Popen([exe, data])
    try:
        window = wait_window("Cellaris example")
        xdotool("windowactivate", "--sync", window)
        time.sleep(1.0)
        database = os.path.join(data, "cellaris.sqlite")
        check(stored(database, 1) == (1, "", 0), "first event at the start: %r" % (stored(database, 1),))

        # The lookup combo has the focus: typing finds the venue; Tab leaves
        # it for the Qt line edit, which posts the chosen venue.
        typed("cat")
        Shot(window, os.path.join(shots, "example-1-typed.png"))
        keys("Tab")
        check(stored(database, 1)[0] == 3, "venue after Tab: %r" % (stored(database, 1),))
        # The focus is in the QLineEdit: what is typed there is the note, and
        # Tab goes on into the date edit (a Cellaris control again).
        typed("front row")
        keys("Tab")
        check(stored(database, 1)[1] == "front row", "note after Tab: %r" % (stored(database, 1),))
        # Tab from the date edit to the check box; Space checks it, and Tab
        # into the grid leaves it, which writes the box into the record.
        keys("Tab", "space")
        Shot(window, os.path.join(shots, "example-2-checked.png"))
        keys("Tab")
        check(stored(database, 1)[2] == 1, "sold out after Space and Tab: %r" % (stored(database, 1),))
        # In the grid the Sold Out column is the fifth: the check box floating
        # there clears the box again, posted when the grid moves on.
        keys("Right", "Right", "Right", "Right", "space", "Down")
        check(stored(database, 1)[2] == 0, "sold out after the grid: %r" % (stored(database, 1),))
        Shot(window, os.path.join(shots, "example-3-grid.png"))
        check(proc.poll() is None, "the example ended during the test")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    return check.status()


if __name__ == "__main__":
    sys.exit(main())
