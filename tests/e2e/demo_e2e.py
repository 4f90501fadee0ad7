#!/usr/bin/env python3
"""Drives the real cellaris program under the test X server with xdotool.

usage: demo_e2e.py <cellaris executable> <sample Data folder> <screenshot folder>

The program runs from a private copy beside a copy of the sample data, so the
test can check what it wrote into the SQLite file.
"""
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def xdotool(*args):
    return run("xdotool", *args)


class Shot:
    """A screenshot of one window, read from xwd output."""

    def __init__(self, window, path):
        raw = subprocess.run(["xwd", "-silent", "-id", window], check=True, capture_output=True).stdout
        header = struct.unpack(">25I", raw[:100])
        header_size, ncolors = header[0], header[19]
        self.width, self.height = header[4], header[5]
        bpp, self.stride, byte_order = header[11], header[12], header[7]
        if bpp not in (24, 32):
            raise RuntimeError("unexpected screenshot depth %d" % bpp)
        self.bytes_per_pixel = bpp // 8
        self.pixels = raw[header_size + ncolors * 12:]
        self.little = byte_order == 0
        self.save_png(path)

    def pixel(self, x, y):
        o = y * self.stride + x * self.bytes_per_pixel
        b = self.pixels[o:o + self.bytes_per_pixel]
        if self.little:
            return b[2], b[1], b[0]
        return tuple(b[-3:])

    def save_png(self, path):
        rows = b"".join(b"\0" + bytes(c for x in range(self.width) for c in self.pixel(x, y))
                        for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def wait_window(name, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.2)
    raise AssertionError("window %r did not appear" % name)


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(window, x, y):
    xdotool("mousemove", "--window", window, str(x), str(y))
    time.sleep(0.15)
    xdotool("click", "1")
    time.sleep(0.4)


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


# Places in the main window's client area (567 x 454): the four tabs share
# the top row; the first data row of the events grid on "Grid Support"; the
# first link of "The Controls".
TAB_Y = 12
GRID_FIRST_ROW = (120, 60)
CONTROLS_FIRST_LINK = (58, 76)


def main():
    exe, data, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="cellaris-e2e-")
    program = os.path.join(work, "cellaris")
    shutil.copy(exe, program)
    shutil.copytree(data, os.path.join(work, "Data"))
    database = os.path.join(work, "Data", "cellaris.sqlite")
    proc = subprocess.Popen([program], cwd=work)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
            print("FAILED:", message)

    try:
        main_window = wait_window("^Cellaris$")
        time.sleep(1.0)
        x, y, width, height = geometry(main_window)
        check((width, height) == (567, 454), "main window client is %dx%d" % (width, height))
        general = Shot(main_window, os.path.join(shots, "01-general.png"))
        # The header of the General page is navy.
        check(near(general.pixel(width - 40, 80), (0, 0, 128)), "General page header not shown")

        # The "Grid Support" tab: second of four tabs in one row.
        click(main_window, width * 3 // 8, TAB_Y)
        grid_page = Shot(main_window, os.path.join(shots, "02-grid-support.png"))
        check(not near(grid_page.pixel(width - 40, 80), (0, 0, 128)), "Grid Support page not shown")

        # Edit the first event's name in the grid and move to the next row.
        with sqlite3.connect(database) as db:
            first_name = db.execute("select Name from events order by EventNo limit 1").fetchone()[0]
        click(main_window, *GRID_FIRST_ROW)
        xdotool("type", "--delay", "60", "Grand Finale")
        time.sleep(0.3)
        xdotool("key", "Down")
        time.sleep(0.8)
        Shot(main_window, os.path.join(shots, "03-edited.png"))
        with sqlite3.connect(database) as db:
            names = [r[0] for r in db.execute("select Name from events order by EventNo")]
        check(names[0] == "Grand Finale", "first event is %r after editing (was %r)" % (names[0], first_name))
        check(first_name not in names, "the old name is still stored")

        # The first link of "The Controls" opens the combo window 20 pixels
        # right of and below the main window; closing it shows "General".
        click(main_window, width * 5 // 8, TAB_Y)
        click(main_window, *CONTROLS_FIRST_LINK)
        demo_window = wait_window("^Seekora")
        time.sleep(0.8)
        dx, dy, dw, dh = geometry(demo_window)
        check((dx - x, dy - y) == (20, 20), "demonstration window at offset (%d, %d)" % (dx - x, dy - y))
        Shot(demo_window, os.path.join(shots, "04-seekora.png"))
        click(demo_window, dw - 55, dh - 21)  # its Close button
        time.sleep(1.0)
        after = Shot(main_window, os.path.join(shots, "05-after-close.png"))
        check(near(after.pixel(width - 40, 80), (0, 0, 128)), "General page not shown after the window closed")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
