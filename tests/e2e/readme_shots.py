#!/usr/bin/env python3
"""Takes the README's screenshots from the real program: the main window's
Grid Support page, the venue drop-down open over its grid, and a photo
enlarged by resting the pointer on it.

usage: readme_shots.py <cellaris executable> <pristine sample data folder> <output folder>

Run it on an X desktop with a window manager (scripts/readme-screenshots.sh
starts a private one)."""
import os
import subprocess
import sys
import tempfile
import time

import demo_e2e as e2e


def crop_screen(window, path, extra=(0, 0)):
    """The screen round a window (and `extra` pixels right of and below it,
    for pop-ups that reach out of it), frame included, as a PNG."""
    info = e2e.run("xwininfo", "-id", window)
    value = lambda key: int(info.split(key)[1].split()[0])
    x, y = value("Absolute upper-left X:"), value("Absolute upper-left Y:")
    width, height = value("Width:"), value("Height:")
    extents = e2e.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    with tempfile.NamedTemporaryFile(suffix=".png") as whole:
        e2e.screen_shot(whole.name)
        box = "%dx%d+%d+%d" % (width + left + right + extra[0], height + top + bottom + extra[1], x - left, y - top)
        subprocess.run(["convert", whole.name, "-crop", box, "+repage", path], check=True)


def main():
    exe, data, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    program = e2e.Program(exe, data)
    try:
        window = program.main_window()
        time.sleep(1.0)
        width = e2e.geometry(window)[2]
        e2e.click(window, *e2e.tab_centre(width, 4, 1))
        e2e.xdotool("mousemove", "--window", window, "300", "440")
        time.sleep(0.5)
        crop_screen(window, os.path.join(out, "grid-support.png"))

        e2e.click(window, *e2e.GRID_FIRST_VENUE)
        e2e.click(window, *e2e.GRID_VENUE_BUTTON)
        time.sleep(0.8)
        crop_screen(window, os.path.join(out, "venue-drop-down.png"))
        e2e.xdotool("key", "Escape")
        time.sleep(0.3)
        e2e.xdotool("key", "Escape")
        time.sleep(0.3)

        e2e.xdotool("mousemove", "--window", window, *map(str, e2e.GRID_SECOND_PHOTO))
        time.sleep(1.5)
        crop_screen(window, os.path.join(out, "photo-enlarged.png"), extra=(260, 120))
        e2e.xdotool("mousemove", "--window", window, "300", "440")
    finally:
        program.stop()
    print("Screenshots in", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
