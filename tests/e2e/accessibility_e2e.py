#!/usr/bin/python3
"""Reads the real cellaris program as a screen reader does: through AT-SPI.

usage: accessibility_e2e.py <cellaris executable> <pristine sample data folder> <screenshot folder>

Runs on the private desktop of scripts/with-desktop.sh, whose session bus
carries the accessibility bus. The program is driven with real keys and
clicks (xdotool); what it says of itself is read with pyatspi, the Debian
binding of the system python (hence /usr/bin/python3).
"""
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_e2e as demo  # noqa: E402  (the program runner, clicks and checks)

try:
    import pyatspi
except ImportError:
    print("pyatspi is missing: install the Debian package python3-pyatspi")
    sys.exit(1)

# Roles a user works with: each must carry a name. Cells and headers are read
# through their table; scroll bars, panels and filler are not controls here.
INTERACTIVE = {"push button", "check box", "combo box", "text", "table", "list", "page tab list",
               "page tab", "tool bar", "toggle button", "list item"}


def find_app(timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "cellaris":
                return app
        time.sleep(0.3)
    raise AssertionError("cellaris did not appear on the accessibility bus")


def walk(acc, depth=0, limit=4000):
    """Every accessible under `acc` (table cells excluded), depth first."""
    out = []
    stack = [(acc, 0)]
    while stack and len(out) < limit:
        node, d = stack.pop()
        if node is None:
            continue
        out.append(node)
        role = node.getRoleName()
        if role == "table":
            # A table's cells are read through its table interface; its other
            # children (a floating combo, an in-place editor) are walked.
            try:
                table = node.queryTable()
                cells = table.nRows * table.nColumns
            except NotImplementedError:
                cells = 0
            children = [node[i] for i in range(node.childCount)]
            children = [c for c in children if c is not None and
                        c.getRoleName() not in ("table cell", "column header")]
        else:
            children = [node[i] for i in range(min(node.childCount, 200))]
        for child in reversed(children):
            stack.append((child, d + 1))
    return out


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def active_window(app, title_start):
    """The top-level frame or dialog whose name starts with `title_start`."""
    deadline = time.time() + 10
    while time.time() < deadline:
        for i in range(app.childCount):
            w = app[i]
            if w is not None and w.name.startswith(title_start) and showing(w):
                return w
        time.sleep(0.2)
    raise AssertionError("no window named %r on the accessibility bus" % title_start)


def describe(acc):
    return "%s %r" % (acc.getRoleName(), acc.name)


def check_tree(window, what, check, expected):
    """Every shown interactive control in the window has a name, and the
    expected (role, name) pairs are there."""
    nodes = [n for n in walk(window) if showing(n)]
    seen = {(n.getRoleName(), n.name) for n in nodes}
    unnamed = [describe(n) for n in nodes if n.getRoleName() in INTERACTIVE and not n.name.strip()]
    check(not unnamed, "%s: interactive controls without a name: %s" % (what, ", ".join(unnamed[:10])))
    for role, name in expected:
        check((role, name) in seen, "%s: no %s named %r" % (what, role, name))
    interactive = [n for n in nodes if n.getRoleName() in INTERACTIVE]
    check(len(interactive) >= 3, "%s: only %d interactive controls read" % (what, len(interactive)))
    return nodes


def focused(window):
    for n in walk(window):
        if n.getState().contains(pyatspi.STATE_FOCUSED) and n.getRoleName() not in ("table cell",):
            return n
    return None


def wait_for(condition, timeout=3.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def events_grid(window):
    for n in walk(window):
        if n.getRoleName() == "table" and showing(n):
            table = n.queryTable()
            headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
            if "Name" in headers and "Sold Out" in headers:
                return n, table, headers
    raise AssertionError("the events grid is not on the accessibility bus")


def current_row(table):
    rows = table.getSelectedRows()
    return rows[0] if rows else -1


def main_window_reading(program, app, check):
    """The main window's pages, the grid's current cell following Down, the
    floating check box following Space and the floating date edit following
    typed digits."""
    window_id = program.main_window()
    time.sleep(1.0)
    width = demo.geometry(window_id)[2]
    window = active_window(app, "Cellaris")
    check(window.getRoleName() == "frame", "the main window reads as %s" % describe(window))
    check_tree(window, "the main window", check, [])

    # Grid Support: the tabs are a tab list whose tabs carry their captions.
    demo.click(window_id, width * 3 // 8, demo.TAB_Y)
    tabs = [n for n in walk(window) if n.getRoleName() == "page tab"]
    check("Grid Support" in [t.name for t in tabs], "no tab named Grid Support: %s" % [t.name for t in tabs])
    selected = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
    check(selected == ["Grid Support"], "the selected tab reads %r after choosing Grid Support" % selected)
    check_tree(window, "Grid Support", check, [("page tab", "Grid Support")])

    # The grid: column headers from the titles, the current cell's text from
    # the record, following Down.
    grid, table, headers = events_grid(window)
    name_col, sold_col = headers.index("Name"), headers.index("Sold Out")
    with sqlite3.connect(program.database) as db:
        names = [r[0] for r in db.execute("select Name from events order by EventNo limit 3")]
        sold = [r[0] for r in db.execute('select "Sold Out" from events order by EventNo limit 3')]
    demo.click(window_id, *demo.GRID_FIRST_ROW)
    wait_for(lambda: current_row(table) == 0)
    check(current_row(table) == 0, "the grid's current row is %d after clicking the first" % current_row(table))
    check(table.getAccessibleAt(0, name_col).name == names[0],
          "the first row's Name cell reads %r, not %r" % (table.getAccessibleAt(0, name_col).name, names[0]))
    for step in (1, 2):
        demo.xdotool("key", "Escape")
        demo.xdotool("key", "Down")
        wait_for(lambda: current_row(table) == step)
        row = current_row(table)
        check(row == step, "after %d Down the grid's current row is %d" % (step, row))
        cell = table.getAccessibleAt(row, name_col) if row >= 0 else None
        text = cell.name if cell is not None else None
        check(text == names[step], "after %d Down the current Name cell reads %r, not %r" % (step, text, names[step]))
    # The hosted check box's cells say checked or not checked, as stored.
    for r in range(3):
        text = table.getAccessibleAt(r, sold_col).name
        want = "checked" if sold[r] else "not checked"
        check(text == want, "row %d's Sold Out cell reads %r, not %r" % (r, text, want))
    # A row past the end is nothing, not a crash.
    check(table.getAccessibleAt(table.nRows + 5, 0) is None, "a cell past the last row answered")
    check(program.proc.poll() is None, "the program ended after a question past the grid's end")

    # Space toggles the floating check box; its state follows.
    demo.click(window_id, *demo.GRID_FIRST_SOLD_OUT)
    box = wait_for(lambda: (lambda f: f if f is not None and f.getRoleName() == "check box" else None)(focused(window)))
    check(box is not None, "no check box has the focus over the Sold Out cell")
    if box is not None:
        check(box.name == "Sold Out", "the floating check box is named %r" % box.name)
        action = box.queryAction()
        names_of_actions = [action.getName(i) for i in range(action.nActions)]
        check("Toggle" in names_of_actions, "the check box's actions are %r" % names_of_actions)
        before = box.getState().contains(pyatspi.STATE_CHECKED)
        demo.xdotool("key", "space")
        after = wait_for(lambda: box.getState().contains(pyatspi.STATE_CHECKED) != before)
        check(bool(after), "the check box's checked state did not follow Space (was %r)" % before)
        demo.xdotool("key", "Escape")
        time.sleep(0.3)

    # Typed digits change the floating date edit's value, read as an ISO date.
    with sqlite3.connect(program.database) as db:
        third = db.execute("select Date from events order by EventNo limit 1 offset 2").fetchone()[0]
    demo.type_month_twelve(window_id, demo.GRID_THIRD_DATE)
    edit = wait_for(lambda: (lambda f: f if f is not None and f.getRoleName() == "combo box" else None)(focused(window)))
    check(edit is not None, "no combo box has the focus over the Date cell")
    if edit is not None:
        check(edit.name == "Date", "the floating date edit is named %r" % edit.name)
        want = third[:5] + "12" + third[7:]
        value = wait_for(lambda: edit.description == want and edit.description) or edit.description
        check(value == want, "the date edit's value reads %r after typing month 12, not %r" % (value, want))
        text = edit.queryText().getText(0, -1)
        check("12" in text, "the date edit's text reads %r after typing month 12" % text)
        # F4 opens the calendar: a table named by month and year, with the
        # weekdays as column headers and the picked day current.
        demo.xdotool("key", "Escape")
        demo.xdotool("key", "F4")
        expanded = wait_for(lambda: edit.getState().contains(pyatspi.STATE_EXPANDED))
        check(bool(expanded), "F4 did not expand the date edit")
        calendars = []
        for i in range(app.childCount):
            w = app[i]
            if w is None or not showing(w):
                continue
            calendars += [n for n in walk(w) if n.getRoleName() == "table" and n.name.startswith("December")]
        check(len(calendars) == 1, "%d calendars named after December read" % len(calendars))
        if calendars:
            cal = calendars[0].queryTable()
            check(cal.getColumnDescription(0) in ("Sunday", "Monday"),
                  "the calendar's first column is %r" % cal.getColumnDescription(0))
            rows = cal.getSelectedRows()
            if rows:
                day = [cal.getAccessibleAt(rows[0], c) for c in range(7)]
                picked = [c.name for c in day if c.getState().contains(pyatspi.STATE_SELECTED)]
                check(picked == [str(int(third[8:10]))], "the calendar's selected day reads %r" % picked)
            else:
                check(False, "the calendar has no current day")
        demo.xdotool("key", "F4")
        collapsed = wait_for(lambda: not edit.getState().contains(pyatspi.STATE_EXPANDED))
        check(bool(collapsed), "F4 did not close the calendar again")
        demo.xdotool("key", "Escape")
        demo.xdotool("key", "Escape")
        time.sleep(0.3)
    return window_id, width


# The demonstration windows: the link on "The Controls", the title, and
# controls each must show by role and name.
DEMOS = [
    ("Seekora", demo.CONTROLS_FIRST_LINK, [("push button", "Close")]),
    ("Kalendo", demo.CONTROLS_KALENDO_LINK, [("push button", "Close")]),
    ("Tickora", demo.CONTROLS_TICKORA_LINK, [("push button", "Close")]),
    ("Pictora", demo.CONTROLS_PICTORA_LINK,
     [("push button", "Close"), ("push button", "Next record"), ("push button", "Prior record")]),
]


def demonstration_windows(program, app, window_id, width, check, shots):
    for title, link, expected in DEMOS:
        demo.click(window_id, width * 5 // 8, demo.TAB_Y)
        demo.click(window_id, *link)
        demo_id = demo.wait_window("^" + title)
        time.sleep(0.8)
        window = active_window(app, title)
        check(window.getRoleName() == "dialog", "%s reads as %s" % (title, describe(window)))
        dw, dh = demo.geometry(demo_id)[2:]
        # Every page: Ctrl+Tab turns them from the keyboard; the expected
        # controls are looked for over all the pages.
        tab_lists = [n for n in walk(window) if n.getRoleName() == "page tab list"]
        tabs = [t for t in (tab_lists[0][i] for i in range(tab_lists[0].childCount))
                if t is not None and t.getRoleName() == "page tab"] if tab_lists else []
        check(len(tabs) > 1, "%s: no tab list with pages" % title)
        seen = set()
        for page in range(max(1, len(tabs))):
            nodes = check_tree(window, "%s page %d" % (title, page + 1), check, [])
            seen |= {(n.getRoleName(), n.name) for n in nodes}
            current = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
            check(current == [tabs[page].name] if tabs else True,
                  "%s: after %d Ctrl+Tab the selected tab is %r" % (title, page, current))
            demo.Shot(demo_id, os.path.join(shots, "a11y-%s-%d.png" % (title.lower(), page + 1)))
            demo.xdotool("key", "ctrl+Tab")
            time.sleep(0.4)
        for role, name in expected:
            check((role, name) in seen, "%s: no %s named %r on any page" % (title, role, name))
        demo.click(demo_id, dw - 55, dh - 21)  # Close
        time.sleep(0.8)
        check(program.proc.poll() is None, "the program ended after closing %s" % title)


def main():
    exe, data, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("no session bus: run under scripts/with-desktop.sh")
        return 1
    # Qt puts its tree on the bus when a screen reader runs, or always with this.
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    check = demo.Checks()
    program = demo.Program(exe, data)
    try:
        app = find_app()
        window_id, width = main_window_reading(program, app, check)
        demonstration_windows(program, app, window_id, width, check, shots)
    finally:
        program.stop()
    return check.status()


if __name__ == "__main__":
    sys.exit(main())
