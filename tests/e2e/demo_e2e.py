#!/usr/bin/env python3
"""Drives the real cellaris program under the test X server with xdotool.

usage: demo_e2e.py <cellaris executable> <pristine sample data folder> <screenshot folder>

The program runs from a private copy beside a copy of the pristine sample
data, so the test can check what it wrote into the SQLite file, and whatever
the demo's own Data folder holds (a running or killed demo's journal, a
user's edits) does not matter.
"""
import contextlib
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


def visible_windows(pid):
    """The program's mapped top-level windows."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return set(out)


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(window, x, y):
    xdotool("mousemove", "--window", window, str(x), str(y))
    time.sleep(0.15)
    xdotool("click", "1")
    time.sleep(0.4)


class BoxWatch:
    """Counts the message boxes a program shows while one action runs: every
    window besides the known ones that appears is a box. Each box seen is
    answered with Enter (its OK button), so a box that came back after every
    OK would be counted again and again."""

    def __init__(self, pid, known):
        self.pid = pid
        self.known = set(known)
        self.seen = []

    def watch(self, seconds, answer=True):
        deadline = time.time() + seconds
        while time.time() < deadline:
            for w in visible_windows(self.pid) - self.known:
                if w not in self.seen:
                    self.seen.append(w)
                    time.sleep(0.3)
                    if answer:
                        subprocess.run(["xdotool", "windowactivate", "--sync", w], capture_output=True)
                        subprocess.run(["xdotool", "key", "Return"], capture_output=True)
            time.sleep(0.2)
        return len(self.seen)


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


# Places in the main window's client area (567 x 454): the four tabs share
# the top row; the first data row of the events grid on "Grid Support" (its
# Name, Date and Sold Out cells); the first link of "The Controls".
TAB_Y = 12
GRID_FIRST_ROW = (120, 76)
GRID_FIRST_DATE = (380, 76)
GRID_FIRST_SOLD_OUT = (452, 76)
GRID_THIRD_DATE = (380, 116)
GRID_SECOND_PHOTO = (505, 97)
CONTROLS_FIRST_LINK = (58, 76)
CONTROLS_KALENDO_LINK = (58, 140)
CONTROLS_TICKORA_LINK = (58, 204)
CONTROLS_PICTORA_LINK = (58, 268)
# In a demonstration window: the info link on its "Ordering Info" page.
ORDERING_INFO_LINK = (60, 68)
# In the Tickora window: the first row's date on its "Grid Support" page.
TICKORA_FIRST_DATE = (270, 67)
TICKORA_SECOND_SOLD_OUT = (346, 87)


class Program:
    """The real program run from a private folder; `prepare(work)` lays out
    its Data folder (the default is a copy of the sample data)."""

    def __init__(self, exe, data, prepare=None, args=()):
        self.args = list(args)
        self.work = tempfile.mkdtemp(prefix="cellaris-e2e-")
        shutil.copy(exe, os.path.join(self.work, "cellaris"))
        if prepare is None:
            shutil.copytree(data, os.path.join(self.work, "Data"))
        else:
            prepare(self.work)
        self.database = os.path.join(self.work, "Data", "cellaris.sqlite")
        # What the folder held before the program ran.
        self.prepared = folder_state(self.work)
        self.proc = subprocess.Popen([os.path.join(self.work, "cellaris")] + self.args, cwd=self.work)

    def main_window(self, timeout=20):
        """The main window, found by its size among the program's windows."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for w in visible_windows(self.proc.pid):
                try:
                    size = geometry(w)[2:]
                except subprocess.CalledProcessError:
                    continue  # a window that closed after it was listed (a slow start)
                if size == (567, 454):
                    return w
            time.sleep(0.2)
        raise AssertionError("the main window did not appear")

    def restart(self):
        """Ends the program and starts it again over the same Data folder."""
        self.end()
        self.proc = subprocess.Popen([os.path.join(self.work, "cellaris")] + self.args, cwd=self.work)

    def end(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def stop(self):
        self.end()
        shutil.rmtree(self.work, ignore_errors=True)


def folder_state(folder):
    """Names, sizes and contents of the files under a folder."""
    state = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                state[os.path.relpath(path, folder)] = zlib.crc32(f.read())
    return state


def stored_value(database, sql, args=()):
    """One value read from the program's database. The connection is closed
    at once: Python's sqlite3 connections live on until the garbage collector
    finds them, and an open one keeps the program's journal files from being
    removed when it ends."""
    with contextlib.closing(sqlite3.connect(database)) as db:
        return db.execute(sql, args).fetchone()[0]


def type_month_twelve(window, cell):
    """Clicks a Date cell whose column hosts the floating date edit: F2
    selects its month and "12" replaces it (the calendar drops down and
    follows)."""
    click(window, *cell)
    xdotool("key", "F2")
    time.sleep(0.3)
    xdotool("type", "--delay", "80", "12")
    time.sleep(0.5)


class Checks:
    """The failed checks of a run: each is printed as it happens, and the
    run's exit status says whether there were any."""

    def __init__(self):
        self.failures = []

    def __call__(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAILED:", message)

    def status(self):
        if self.failures:
            print("%d check(s) failed" % len(self.failures))
            return 1
        print("all checks passed")
        return 0


def toggle_sold_out(program, window, cell, event, shot, check):
    """Clicks an event's Sold Out cell, toggles the floating check box with
    Space, posts with Down and checks the value in the file."""
    def stored():
        with sqlite3.connect(program.database) as db:
            return db.execute('select "Sold Out" from events order by EventNo limit 1 offset ?',
                              (event,)).fetchone()[0]
    was = stored()
    click(window, *cell)
    xdotool("key", "space")
    time.sleep(0.3)
    Shot(window, shot)
    xdotool("key", "Down")
    time.sleep(0.8)
    now = stored()
    check(now == (0 if was else 1), "event %d's Sold Out is %r (was %r)" % (event, now, was))


def main_flow(exe, data, shots, check):
    """Pages, an edit in the grid, and a demonstration window opened from a
    link at its place, closed again."""
    program = Program(exe, data)
    try:
        main_window = program.main_window()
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
        with sqlite3.connect(program.database) as db:
            first_name = db.execute("select Name from events order by EventNo limit 1").fetchone()[0]
        click(main_window, *GRID_FIRST_ROW)
        xdotool("type", "--delay", "60", "Grand Finale")
        time.sleep(0.3)
        xdotool("key", "Down")
        time.sleep(0.8)
        Shot(main_window, os.path.join(shots, "03-edited.png"))
        with sqlite3.connect(program.database) as db:
            names = [r[0] for r in db.execute("select Name from events order by EventNo")]
        check(names[0] == "Grand Finale", "first event is %r after editing (was %r)" % (names[0], first_name))
        check(first_name not in names, "the old name is still stored")

        # The floating check box over "Sold Out": a click takes it to the
        # first row's cell, Space toggles it, Down posts.
        toggle_sold_out(program, main_window, GRID_FIRST_SOLD_OUT, 0,
                        os.path.join(shots, "03-sold-out-toggled.png"), check)

        # The floating date edit over the third row's date: F2 selects its
        # month, "12" replaces it (the calendar drops down and follows), Tab
        # leaves the cell and Down posts.
        def third_date():
            with sqlite3.connect(program.database) as db:
                return db.execute("select Date from events order by EventNo limit 1 offset 2").fetchone()[0]
        date_before = third_date()
        type_month_twelve(main_window, GRID_THIRD_DATE)
        xdotool("key", "Tab")
        time.sleep(0.3)
        xdotool("key", "Down")
        time.sleep(0.8)
        date_after = third_date()
        check(date_after == date_before[:5] + "12" + date_before[7:],
              "the third event's date is %r after typing month 12 (was %r)" % (date_after, date_before))

        # Resting the pointer on the second row's photo shows it enlarged in a
        # window of its own; moving away closes it.
        xdotool("mousemove", "--window", main_window, "300", "200")
        time.sleep(0.3)
        before_hover = visible_windows(program.proc.pid)
        xdotool("mousemove", "--window", main_window, *map(str, GRID_SECOND_PHOTO))
        time.sleep(1.2)
        popups = visible_windows(program.proc.pid) - before_hover
        check(len(popups) == 1, "hovering a photo showed %d windows" % len(popups))
        Shot(main_window, os.path.join(shots, "03-photo-hovered.png"))
        xdotool("mousemove", "--window", main_window, "300", "200")
        time.sleep(0.8)
        check(visible_windows(program.proc.pid) == before_hover, "the enlarged photo stayed open")

        # The first link of "The Controls" opens the combo window with its
        # frame 20 pixels right of and below the main window's frame (both
        # frames alike, so their clients are as far apart); closing it shows
        # "General".
        click(main_window, width * 5 // 8, TAB_Y)
        click(main_window, *CONTROLS_FIRST_LINK)
        demo_window = wait_window("^Seekora")
        time.sleep(0.8)
        dx, dy, dw, dh = geometry(demo_window)
        check((dx - x, dy - y) == (20, 20), "demonstration window at offset (%d, %d)" % (dx - x, dy - y))
        Shot(demo_window, os.path.join(shots, "04-seekora.png"))

        # Its ordering page's info link shows the information dialog; its OK
        # closes it and nothing else appears.
        click(demo_window, *tab_centre(dw, 6, 5))  # the last of six tabs
        Shot(demo_window, os.path.join(shots, "05-seekora-ordering.png"))
        watch = BoxWatch(program.proc.pid, visible_windows(program.proc.pid))
        click(demo_window, *ORDERING_INFO_LINK)
        shown = watch.watch(3)
        check(shown == 1, "the info link showed %d windows (the dialog alone expected)" % shown)
        check(visible_windows(program.proc.pid) == {main_window, demo_window},
              "a window stayed open after the information dialog's OK")

        click(demo_window, dw - 55, dh - 21)  # its Close button
        time.sleep(1.0)
        after = Shot(main_window, os.path.join(shots, "06-after-close.png"))
        check(near(after.pixel(width - 40, 80), (0, 0, 128)), "General page not shown after the window closed")
    finally:
        program.stop()


def click_close_button(window):
    """Clicks the window manager's close button of a window: the right end of
    its title bar, above the client area."""
    width = geometry(window)[2]
    extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    xdotool("mousemove", "--window", window, str(width + right - top // 2 - 2), str(-(top // 2)))
    time.sleep(0.2)
    xdotool("click", "1")


# In the Kalendo window, on "Grid Support": the first row's date, where the
# floating date edit opens.
KALENDO_FIRST_DATE = (290, 67)


def bad_date_in_tickora(program, main_window):
    """Opens the Tickora window on its "Grid Support" page and types a date
    that does not convert into the first row's Date cell, in the grid's own
    editor (that column hosts no control). Gives the window and the date the
    file held before."""
    width = geometry(main_window)[2]
    click(main_window, width * 5 // 8, TAB_Y)
    click(main_window, *CONTROLS_TICKORA_LINK)
    window = wait_window("^Tickora$")
    time.sleep(0.8)
    tw = geometry(window)[2]
    click(window, tw // 2, TAB_Y)  # "Grid Support", second of three tabs
    before = stored_value(program.database, "select Date from events order by EventNo limit 1")
    click(window, *TICKORA_FIRST_DATE)
    xdotool("key", "F2")
    time.sleep(0.2)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "60", "abc")
    time.sleep(0.2)
    return window, before


def closing_with_an_edit(exe, data, shots, check):
    """A window closed with the window manager's close button while its grid
    holds an edit: a date typed into Kalendo's grid is posted and stored; a
    date that does not convert in Tickora's grid shows one box and keeps the
    window open with the edit, Esc cancels it and the window closes then."""
    program = Program(exe, data)
    try:
        main_window = program.main_window()
        time.sleep(1.0)
        width = geometry(main_window)[2]

        def first_date():
            return stored_value(program.database, "select Date from events order by EventNo limit 1")

        click(main_window, width * 5 // 8, TAB_Y)
        click(main_window, *CONTROLS_KALENDO_LINK)
        window = wait_window("^Kalendo$")
        time.sleep(0.8)
        kw = geometry(window)[2]
        click(window, *tab_centre(kw, 5, 3))
        before = first_date()
        type_month_twelve(window, KALENDO_FIRST_DATE)
        Shot(window, os.path.join(shots, "17-kalendo-date-typed.png"))
        watch = BoxWatch(program.proc.pid, {main_window, window})
        click_close_button(window)
        shown = watch.watch(2)
        check(shown == 0, "closing Kalendo with a typed date showed %d boxes" % shown)
        check(window not in visible_windows(program.proc.pid), "Kalendo stayed open after its close button")
        after = first_date()
        check(after == before[:5] + "12" + before[7:],
              "the first event's date is %r after closing with month 12 typed (was %r)" % (after, before))

        window, before = bad_date_in_tickora(program, main_window)
        watch = BoxWatch(program.proc.pid, {main_window, window})
        click_close_button(window)
        shown = watch.watch(3)
        check(shown == 1, "closing Tickora with a date that does not convert showed %d boxes" % shown)
        check(window in visible_windows(program.proc.pid), "Tickora closed although its edit could not be posted")
        Shot(window, os.path.join(shots, "17-tickora-close-refused.png"))
        xdotool("key", "Escape")
        time.sleep(0.4)
        watch = BoxWatch(program.proc.pid, {main_window, window})
        click_close_button(window)
        shown = watch.watch(2)
        check(shown == 0, "closing Tickora after Esc showed %d boxes" % shown)
        check(window not in visible_windows(program.proc.pid), "Tickora stayed open after Esc and its close button")
        check(first_date() == before, "the date became %r (was %r)" % (first_date(), before))

        # The main window's close button ends the program and posts its
        # grid's edit too.
        click(main_window, *tab_centre(width, 4, 1))
        click(main_window, *GRID_FIRST_ROW)
        xdotool("type", "--delay", "60", "Closing Night")
        time.sleep(0.3)
        click_close_button(main_window)
        try:
            program.proc.wait(10)
        except subprocess.TimeoutExpired:
            check(False, "the program did not end after the main window's close button")
        check(program.proc.returncode == 0, "the program ended with %r" % program.proc.returncode)
        leftovers = [n for n in os.listdir(os.path.dirname(program.database)) if n.endswith(("-wal", "-shm"))]
        check(not leftovers, "the ended program left %s" % ", ".join(leftovers))
        name = stored_value(program.database, "select Name from events order by EventNo limit 1")
        check(name == "Closing Night", "the first event is %r after closing the main window" % name)
    finally:
        program.stop()


def invalid_date_in_grid(exe, data, shots, check):
    """A date that does not convert, posted from a grid's own cell editor (the
    Tickora window's grid, whose Date column hosts no control): one box, the
    editor keeps the text, the record unchanged in the file, the page still
    shown."""
    program = Program(exe, data)
    try:
        main_window = program.main_window()
        time.sleep(1.0)
        window, before = bad_date_in_tickora(program, main_window)
        tw = geometry(window)[2]
        watch = BoxWatch(program.proc.pid, {main_window, window})
        xdotool("key", "Down")
        shown = watch.watch(4)
        check(shown == 1, "posting an invalid date showed %d boxes" % shown)
        page = Shot(window, os.path.join(shots, "07-invalid-date.png"))
        check(not near(page.pixel(tw - 40, 50), (0, 0, 128)), "the page changed after the invalid date")
        xdotool("key", "Escape")
        time.sleep(0.5)
        with sqlite3.connect(program.database) as db:
            after = db.execute("select Date from events order by EventNo limit 1").fetchone()[0]
        check(after == before, "the date became %r (was %r)" % (after, before))

        # A real edit in the same grid: the second event's Sold Out box.
        toggle_sold_out(program, window, TICKORA_SECOND_SOLD_OUT, 1,
                        os.path.join(shots, "07-tickora-toggled.png"), check)
    finally:
        program.stop()


def screen_shot(path):
    """The whole screen with every window, pop-ups of any visual included."""
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)


def tab_centre(window_width, tabs, index):
    """The middle of a tab of a notebook whose tabs share one row."""
    return window_width * (2 * index + 1) // (2 * tabs), TAB_Y


def dark_pixels(shot, left, top, right, bottom):
    """How many pixels of a rectangle are text-dark."""
    return sum(1 for y in range(top, bottom) for x in range(left, right) if sum(shot.pixel(x, y)) < 240)


def shoot_pages(window, width, names, shots, prefix):
    for i, name in enumerate(names):
        click(window, *tab_centre(width, len(names), i))
        time.sleep(0.3)
        Shot(window, os.path.join(shots, "%s-%d-%s.png" % (prefix, i + 1, name)))


def inside_screen(window):
    x, y, w, h = geometry(window)
    return x >= 0 and y >= 0 and x + w <= 1280 and y + h <= 1024


# In the Kalendo window: the date edit of "Date Options" (the part its text
# covers), its calendar button, the display-format list, and the selected
# day of the demo calendar on "Calendar Options".
KALENDO_TEXT = (97, 40, 270, 58)
KALENDO_BUTTON = (285, 49)
KALENDO_DISPLAY_LIST = (500, 214)
KALENDO_SELECTED_DAY = (37, 160)
# In the Pictora window: the two fixed-size edits and the picture of
# "Enlarge Options".
PICTORA_FIXED_WIDTH = (447, 183)
PICTORA_FIXED_HEIGHT = (447, 215)
PICTORA_PICTURE = (127, 122)


def kalendo_and_pictora(exe, data, shots, check):
    """Every page of the date and image windows, one real edit in each: a
    display format chosen in Kalendo's list changes the date edit's text, and
    fixed sizes typed in Pictora give the enlargement that size."""
    program = Program(exe, data)
    try:
        main_window = program.main_window()
        time.sleep(1.0)
        width = geometry(main_window)[2]
        click(main_window, width * 5 // 8, TAB_Y)
        click(main_window, *CONTROLS_KALENDO_LINK)
        window = wait_window("^Kalendo$")
        time.sleep(0.8)
        kw, kh = geometry(window)[2:]
        check((kw, kh) == (600, 440), "Kalendo's client is %dx%d" % (kw, kh))
        shoot_pages(window, kw, ["general", "date-options", "calendar-options", "grid-support", "ordering"],
                    shots, "09-kalendo")

        # The calendar map: a click on the selected day opens its group.
        click(window, *tab_centre(kw, 5, 2))
        click(window, *KALENDO_SELECTED_DAY)
        Shot(window, os.path.join(shots, "09-kalendo-3b-calendar-map.png"))

        # Choosing "WindowsLong" for the display shows the date at length.
        click(window, *tab_centre(kw, 5, 1))
        before = dark_pixels(Shot(window, os.path.join(shots, "10-kalendo-before.png")), *KALENDO_TEXT)
        click(window, *KALENDO_DISPLAY_LIST)
        screen_shot(os.path.join(shots, "10-kalendo-list-open.png"))
        xdotool("key", "Down", "Down", "Return")
        time.sleep(0.5)
        after = dark_pixels(Shot(window, os.path.join(shots, "10-kalendo-after.png")), *KALENDO_TEXT)
        check(after > before * 3 // 2, "the date edit's text did not grow with the long format (%d, then %d dark pixels)"
              % (before, after))

        # Its calendar drops down inside the screen.
        known = visible_windows(program.proc.pid)
        click(window, *KALENDO_BUTTON)
        time.sleep(0.5)
        dropped = visible_windows(program.proc.pid) - known
        check(len(dropped) == 1, "the calendar button showed %d windows" % len(dropped))
        screen_shot(os.path.join(shots, "10-kalendo-calendar-dropped.png"))
        for w in dropped:
            check(inside_screen(w), "the drop-down calendar reaches outside the screen")
        xdotool("key", "Escape")
        time.sleep(0.3)
        click(window, kw - 55, kh - 21)  # Close
        time.sleep(1.0)

        click(main_window, width * 5 // 8, TAB_Y)
        click(main_window, *CONTROLS_PICTORA_LINK)
        window = wait_window("^Pictora$")
        time.sleep(0.8)
        pw, ph = geometry(window)[2:]
        check((pw, ph) == (601, 438), "Pictora's client is %dx%d" % (pw, ph))
        shoot_pages(window, pw, ["general", "enlarge-options", "grid-support", "ordering"], shots, "11-pictora")

        # Fixed sizes typed into the two edits make the enlargement that big.
        click(window, *tab_centre(pw, 4, 1))
        for place, value in ((PICTORA_FIXED_WIDTH, "300"), (PICTORA_FIXED_HEIGHT, "120")):
            click(window, *place)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "60", value)
            time.sleep(0.3)
        xdotool("mousemove", "--window", window, "500", "380")
        time.sleep(0.3)
        known = visible_windows(program.proc.pid)
        xdotool("mousemove", "--window", window, *map(str, PICTORA_PICTURE))
        time.sleep(1.2)
        popups = visible_windows(program.proc.pid) - known
        check(len(popups) == 1, "resting on the picture showed %d windows" % len(popups))
        screen_shot(os.path.join(shots, "12-pictora-fixed-enlargement.png"))
        for w in popups:
            size = geometry(w)[2:]
            check(size == (300, 120), "the enlargement is %dx%d, not the fixed 300x120" % size)
            check(inside_screen(w), "the enlargement reaches outside the screen")
        xdotool("mousemove", "--window", window, "500", "380")
        time.sleep(0.8)
        click(window, pw - 55, ph - 21)  # Close
        time.sleep(0.8)
        check(program.proc.poll() is None, "the program ended")
    finally:
        program.stop()


# On the main window's "Grid Support" page: the first row's Venue cell
# (x 220 to 363 since the columns fit the page) and the button of the lookup
# combo floating over it, at the cell's right end.
GRID_FIRST_VENUE = (290, 76)
GRID_VENUE_BUTTON = (356, 76)
GRID_VENUE_CELL = (236, 68, 348, 86)
# In the Seekora window: the lookup combo of "Lookups" and its button; on
# "Grid Support" the second row's customer and the first row's payment
# method with the buttons of the combos floating over them.
SEEKORA_SUBJECT_BUTTON = (324, 47)
SEEKORA_SUBJECT_TEXT = (180, 47)
SEEKORA_SUBJECT_TEXT_AREA = (86, 38, 300, 56)
SEEKORA_MATCH_MODE = (200, 245)
SEEKORA_SECOND_CUSTOMER = (200, 87)
SEEKORA_CUSTOMER_BUTTON = (310, 87)
SEEKORA_FIRST_PAYMENT = (360, 67)
SEEKORA_PAYMENT_BUTTON = (413, 67)
SEEKORA_NAVIGATION_COMBO = (143, 47)
# The picture and notes of the navigation page.
SEEKORA_NAVIGATION_VIEW = (12, 72, 560, 300)


def picture_pixels(shot):
    left, top, right, bottom = SEEKORA_NAVIGATION_VIEW
    return [shot.pixel(x, y) for y in range(top, bottom, 3) for x in range(left, right, 3)]


def dropped_down(program, known, check, what, path):
    """The one window a drop-down button showed; a screenshot of the whole
    screen is kept and the window must lie inside the screen."""
    time.sleep(0.6)
    new = visible_windows(program.proc.pid) - known
    check(len(new) == 1, "%s showed %d windows" % (what, len(new)))
    screen_shot(path)
    for w in new:
        check(inside_screen(w), "%s reaches outside the screen" % what)
    return next(iter(new), None)


def lookup_combos(exe, data, shots, check):
    """A venue chosen in the main grid's floating lookup combo, and a
    customer and a payment method chosen in Seekora's grid: each is in the
    SQLite file after the program has ended, and the venue is shown after a
    restart."""
    program = Program(exe, data)
    try:
        main_window = program.main_window()
        time.sleep(1.0)
        width = geometry(main_window)[2]
        with sqlite3.connect(program.database) as db:
            venue_before = db.execute("select VenueNo from events order by EventNo limit 1").fetchone()[0]
            lakeside = db.execute("select VenueNo from venues where Venue = 'Lakeside Pavilion'").fetchone()[0]
        check(venue_before != lakeside, "the first event is at Lakeside Pavilion already")

        # Type the start of a venue into the first row's Venue cell, drop the
        # list down with the combo's button, take the venue with Enter, leave
        # the cell with Tab and post with Down.
        click(main_window, *tab_centre(width, 4, 1))
        before = Shot(main_window, os.path.join(shots, "13-venue-before.png"))
        click(main_window, *GRID_FIRST_VENUE)
        xdotool("type", "--delay", "80", "Lak")
        time.sleep(0.4)
        known = visible_windows(program.proc.pid)
        click(main_window, *GRID_VENUE_BUTTON)
        dropped_down(program, known, check, "the venue combo's button",
                     os.path.join(shots, "13-venue-dropped.png"))
        xdotool("key", "Return")
        time.sleep(0.3)
        xdotool("key", "Tab")
        time.sleep(0.3)
        xdotool("key", "Down")
        time.sleep(0.8)
        after = Shot(main_window, os.path.join(shots, "13-venue-after.png"))
        changed = sum(1 for y in range(GRID_VENUE_CELL[1], GRID_VENUE_CELL[3])
                      for x in range(GRID_VENUE_CELL[0], GRID_VENUE_CELL[2]) if before.pixel(x, y) != after.pixel(x, y))
        check(changed > 20, "the Venue cell did not change (%d pixels)" % changed)

        program.restart()
        with sqlite3.connect(program.database) as db:
            venue = db.execute("select VenueNo from events order by EventNo limit 1").fetchone()[0]
        check(venue == lakeside, "the first event's venue is %r after choosing Lakeside Pavilion (%r)" % (venue, lakeside))
        main_window = program.main_window()
        time.sleep(1.0)
        click(main_window, *tab_centre(width, 4, 1))
        Shot(main_window, os.path.join(shots, "13-venue-after-restart.png"))

        # Seekora: every page, the playground's combo dropped down.
        click(main_window, *tab_centre(width, 4, 2))
        click(main_window, *CONTROLS_FIRST_LINK)
        window = wait_window("^Seekora$")
        time.sleep(0.8)
        sw, sh = geometry(window)[2:]
        check((sw, sh) == (574, 484), "Seekora's client is %dx%d" % (sw, sh))
        shoot_pages(window, sw, ["general", "lookups", "navigation", "grid-support", "sql-support", "ordering"],
                    shots, "14-seekora")
        click(window, *tab_centre(sw, 6, 1))
        known = visible_windows(program.proc.pid)
        click(window, *SEEKORA_SUBJECT_BUTTON)
        dropped_down(program, known, check, "the playground combo's button",
                     os.path.join(shots, "14-seekora-lookup-dropped.png"))
        xdotool("key", "Escape")
        time.sleep(0.3)

        # MatchMode Contains: typing the middle of a name lists the matching
        # companies at once; Down and Enter take the second, Esc gives it back.
        click(window, *SEEKORA_MATCH_MODE)
        xdotool("type", "--delay", "80", "c")
        xdotool("key", "Tab")
        before = Shot(window, os.path.join(shots, "14-seekora-contains-before.png"))
        click(window, *SEEKORA_SUBJECT_TEXT)
        xdotool("key", "ctrl+a")
        known = visible_windows(program.proc.pid)
        xdotool("type", "--delay", "80", "dive")
        dropped_down(program, known, check, "typing in Contains mode",
                     os.path.join(shots, "14-seekora-contains-listed.png"))
        xdotool("key", "Down", "Return")
        time.sleep(0.5)
        chosen = Shot(window, os.path.join(shots, "14-seekora-contains-chosen.png"))
        check(visible_windows(program.proc.pid) == known, "the matches stayed open after Enter")
        left, top, right, bottom = SEEKORA_SUBJECT_TEXT_AREA
        changed = sum(1 for y in range(top, bottom) for x in range(left, right)
                      if before.pixel(x, y) != chosen.pixel(x, y))
        check(changed > 20, "the company did not change (%d pixels)" % changed)
        xdotool("key", "Escape")
        time.sleep(0.3)

        # Navigation: a fish chosen in the search combo brings its picture and
        # notes; typing alone leaves them where they were.
        click(window, *tab_centre(sw, 6, 2))
        time.sleep(0.4)
        before = Shot(window, os.path.join(shots, "16-seekora-navigation-before.png"))
        click(window, *SEEKORA_NAVIGATION_COMBO)
        xdotool("type", "--delay", "80", "Seah")
        time.sleep(0.5)
        typed = Shot(window, os.path.join(shots, "16-seekora-navigation-typed.png"))
        check(picture_pixels(typed) == picture_pixels(before), "typing in the navigation combo moved the fish")
        xdotool("key", "Return")
        time.sleep(0.8)
        chosen = Shot(window, os.path.join(shots, "16-seekora-navigation-chosen.png"))
        check(picture_pixels(chosen) != picture_pixels(before), "the fish picture did not follow the navigation combo")

        # The second order's customer: typed into the floating lookup combo.
        with sqlite3.connect(program.database) as db:
            zenith = db.execute("select CustNo from customer where Company = 'Zenith Dive Travel'").fetchone()[0]
            customer_before = db.execute("select CustNo from orders where OrderNo = 1002").fetchone()[0]
            payment_before = db.execute("select PaymentMethod from orders where OrderNo = 1001").fetchone()[0]
        check(customer_before != zenith and payment_before != "Visa", "the orders hold the new values already")
        click(window, *tab_centre(sw, 6, 3))
        click(window, *SEEKORA_SECOND_CUSTOMER)
        xdotool("type", "--delay", "80", "Zen")
        time.sleep(0.4)
        known = visible_windows(program.proc.pid)
        click(window, *SEEKORA_CUSTOMER_BUTTON)
        dropped_down(program, known, check, "the customer combo's button",
                     os.path.join(shots, "15-seekora-customer-dropped.png"))
        xdotool("key", "Return")
        time.sleep(0.3)
        xdotool("key", "Tab")
        time.sleep(0.3)
        xdotool("key", "Up")
        time.sleep(0.8)

        # The first order's payment method: the last item of the floating
        # list combo's drop-down, chosen with the mouse in this modal window;
        # Tab leaves the last column for the next row, which posts.
        click(window, *SEEKORA_FIRST_PAYMENT)
        known = visible_windows(program.proc.pid)
        click(window, *SEEKORA_PAYMENT_BUTTON)
        dropped = dropped_down(program, known, check, "the payment combo's button",
                               os.path.join(shots, "15-seekora-payment-dropped.png"))
        if dropped:
            lw, lh = geometry(dropped)[2:]
            click(dropped, lw // 2, lh - lh // 12)
        check(dropped not in visible_windows(program.proc.pid), "the payment list stayed open after the click")
        xdotool("key", "Tab")
        time.sleep(0.8)
        Shot(window, os.path.join(shots, "15-seekora-orders-edited.png"))
        click(window, sw - 55, sh - 21)  # Close
        time.sleep(0.8)
        program.end()
        with sqlite3.connect(program.database) as db:
            customer = db.execute("select CustNo from orders where OrderNo = 1002").fetchone()[0]
            payment = db.execute("select PaymentMethod from orders where OrderNo = 1001").fetchone()[0]
        check(customer == zenith, "order 1002's customer is %r, not Zenith Dive Travel's %r" % (customer, zenith))
        check(payment == "Visa", "order 1001 is paid by %r, not Visa" % payment)
    finally:
        program.stop()


def startup_errors(exe, data, shots, check):
    """Data that cannot be opened: one box, one OK, then a usable window, and
    no file created or changed."""

    def no_folder(work):
        pass

    def empty_folder(work):
        os.makedirs(os.path.join(work, "Data"))

    def truncated(work):
        shutil.copytree(data, os.path.join(work, "Data"))
        path = os.path.join(work, "Data", "cellaris.sqlite")
        with open(path, "r+b") as f:
            f.truncate(os.path.getsize(path) // 3)

    for label, prepare in [("no Data folder", no_folder), ("an empty Data folder", empty_folder),
                           ("a truncated database", truncated)]:
        program = Program(exe, data, prepare)
        try:
            main_window = program.main_window()
            watch = BoxWatch(program.proc.pid, {main_window})
            shown = watch.watch(5)
            check(shown == 1, "%s: %d boxes shown" % (label, shown))
            check(visible_windows(program.proc.pid) == {main_window}, "%s: a box is still open" % label)
            width = geometry(main_window)[2]
            click(main_window, width * 3 // 8, TAB_Y)
            name = label.replace(" ", "-")
            page = Shot(main_window, os.path.join(shots, "08-start-with-%s.png" % name))
            check(not near(page.pixel(width - 40, 80), (0, 0, 128)), "%s: the window did not respond" % label)
            check(program.proc.poll() is None, "%s: the program ended" % label)
            after = folder_state(program.work)
            changed = sorted(name for name in set(after) | set(program.prepared)
                             if after.get(name) != program.prepared.get(name))
            check(not changed, "%s: files were created or changed: %s" % (label, ", ".join(changed)))
        finally:
            program.stop()


def killed_demo_in_build(exe, check):
    """A demo run over the build's own Data folder and killed, as a user's
    `make run` ended the hard way: it leaves SQLite's journal there, and the
    scenarios after it run all the same."""
    data = os.path.join(os.path.dirname(exe), "Data")
    if not os.path.exists(os.path.join(data, "cellaris.sqlite")):
        return
    demo = subprocess.Popen([exe], cwd=os.path.dirname(exe))
    try:
        deadline = time.time() + 20
        while time.time() < deadline and not visible_windows(demo.pid):
            time.sleep(0.2)
        time.sleep(1.0)
    finally:
        demo.kill()
        demo.wait()
    check(os.path.exists(os.path.join(data, "cellaris.sqlite-wal")),
          "the killed demo left no journal beside the build's database")


def psql(uri, sql):
    """One value from the PostgreSQL server, read by psql as another client."""
    return subprocess.run(["psql", uri, "-tAc", sql], capture_output=True, text=True, check=True).stdout.strip()


def two_users_on_a_server(exe, data, shots, check):
    """Two demo programs on one PostgreSQL database edit the same event in the
    main window's grid: the first to post wins, the second is refused with one
    message naming the conflict and nothing of the first is overwritten."""
    server = os.environ.get("CELLARIS_TEST_POSTGRES")
    if not server:
        check(False, "CELLARIS_TEST_POSTGRES names no server (run through scripts/run-tests.sh)")
        return
    psql(server, "DROP SCHEMA IF EXISTS two_users CASCADE; CREATE SCHEMA two_users")
    uri = server + "&options=-csearch_path%3Dtwo_users"
    datagen = os.path.join(os.path.dirname(exe), "..", "..", "data", "cellaris_datagen")
    subprocess.run([datagen, uri], check=True, capture_output=True)

    def first_name():
        return psql(uri, "select name from events order by eventno limit 1")

    def empty_data(work):
        os.makedirs(os.path.join(work, "Data"))

    first = Program(exe, data, prepare=empty_data, args=["--database", uri])
    second = Program(exe, data, prepare=empty_data, args=["--database", uri])
    try:
        windows = []
        for program in (first, second):
            window = program.main_window()
            time.sleep(0.8)
            xdotool("windowactivate", "--sync", window)
            click(window, *tab_centre(geometry(window)[2], 4, 1))
            windows.append(window)
        original = first_name()
        # Both start an edit of the first event; the second user posts first (Down).
        for window, name in ((windows[0], "First Users Gala"), (windows[1], "Second Users Gala")):
            xdotool("windowactivate", "--sync", window)
            click(window, *GRID_FIRST_ROW)
            xdotool("type", "--delay", "60", name)
            time.sleep(0.3)
        xdotool("key", "Down")
        time.sleep(1.0)
        check(first_name() == "Second Users Gala",
              "the first post stored %r (was %r)" % (first_name(), original))
        xdotool("windowactivate", "--sync", windows[0])
        watch = BoxWatch(first.proc.pid, {windows[0]})
        xdotool("key", "Down")
        shown = watch.watch(3, answer=False)
        Shot(watch.seen[0] if watch.seen else windows[0], os.path.join(shots, "19-second-editor-refused.png"))
        for box in watch.seen:
            subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], capture_output=True)
        check(shown == 1, "the stale post showed %d boxes" % shown)
        check(first_name() == "Second Users Gala",
              "the stale post overwrote the stored name with %r" % first_name())
        check(first.proc.poll() is None and second.proc.poll() is None, "a program ended after the conflict")
    finally:
        first.stop()
        second.stop()
        psql(server, "DROP SCHEMA IF EXISTS two_users CASCADE")


def main():
    exe, data, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    check = Checks()
    scenarios = (closing_with_an_edit, main_flow, lookup_combos, invalid_date_in_grid, kalendo_and_pictora,
                 startup_errors, two_users_on_a_server)
    # CELLARIS_E2E_ONLY=name,name runs some scenarios alone while one is worked on.
    only = [n for n in os.environ.get("CELLARIS_E2E_ONLY", "").split(",") if n]
    if not only:
        killed_demo_in_build(exe, check)
    for scenario in scenarios:
        if not only or scenario.__name__ in only:
            scenario(exe, data, shots, check)
    return check.status()


if __name__ == "__main__":
    sys.exit(main())
