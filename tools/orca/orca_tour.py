"""Drives Pixmend from the keyboard while the screen reader Orca listens, and
prints what Orca said at each step, as its debug log records it.

Run by run_orca.sh, inside a private X server, D-Bus session, accessibility
bus and window manager.

usage: orca_tour.py PROGRAM WORKDIR
"""

import json
import os
import re
import struct
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\{|\s*$)", re.M)


def bmp(width, height, colors):
    """An 8-bit BMP whose pixels run through `colors`, (r, g, b) each."""
    row = (width + 3) & ~3
    pixels = (bytes(x % len(colors) for x in range(width)) + b"\0" * (row - width)) * height
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in colors)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 0, 0,
                       len(colors), 0)
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


class Log:
    """What Orca says, read from its debug log as it grows."""

    def __init__(self, path):
        self.path = path
        self.at = 0

    def new_lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.at)
                text = f.read()
                self.at = f.tell()
        except FileNotFoundError:
            return []
        return [m.group(1) for m in SPOKEN.finditer(text)]

    def settle(self, quiet=1.2, most=10.0):
        """Everything said until Orca has been quiet for `quiet` seconds."""
        said = []
        end = time.monotonic() + most
        last = time.monotonic()
        while time.monotonic() < end:
            lines = self.new_lines()
            if lines:
                said.extend(lines)
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                break
            time.sleep(0.1)
        return said


XDOTOOL_KEYS = {"Alt": "alt", "Ctrl": "ctrl", "Shift": "shift"}


def key(combo):
    """Presses a key such as "Alt+f", "Tab" or "KP_Enter" as the keyboard would."""
    *mods, name = combo.split("+")
    subprocess.run(["xdotool", "key", "+".join([XDOTOOL_KEYS[m] for m in mods] + [name])], check=True)
    time.sleep(0.4)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def showing(role, name):
    """Whether Pixmend shows a window of `role` named `name` (a prefix)."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != "pixmend":
            continue
        for j in range(app.get_child_count()):
            w = app.get_child_at_index(j)
            if w is None or w.get_role_name() != role or not w.get_name().startswith(name):
                continue
            states = w.get_state_set()
            if states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.ACTIVE):
                return True
    return False


def wait_for(role, name, most=10.0):
    def wait():
        end = time.monotonic() + most
        while time.monotonic() < end and not showing(role, name):
            time.sleep(0.1)
        time.sleep(0.3)
    return wait


class Tour:
    def __init__(self, log):
        self.log = log
        self.results = []

    def step(self, name, *keys, quiet=2.0, check=None):
        """Presses `keys` and prints what Orca says until it has been quiet for
        `quiet` seconds. Orca can lag behind the keys when the program sends it
        many events, so `check` is judged on this step's words and the next's."""
        # Words that come before this step's keys still belong to the last.
        late = self.log.settle(quiet=1.0, most=4)
        if late and self.results:
            self.results[-1][1].extend(late)
            for line in late:
                print("   Orca: %r" % line, flush=True)
            late = []
        for k in keys:
            if callable(k):
                k()
            else:
                key(k)
        said = late + self.log.settle(quiet=quiet)
        self.results.append((name, said, check))
        print("== %s" % name, flush=True)
        for line in said:
            print("   Orca: %r" % line, flush=True)
        return said

    def verdicts(self):
        """(name, ok) for each step with a check."""
        out = []
        for i, (name, said, check) in enumerate(self.results):
            if check is None:
                continue
            after = self.results[i + 1][1] if i + 1 < len(self.results) else []
            out.append((name, check(said + after)))
        return out


def heard(*parts):
    return lambda said: all(any(p in line for line in said) for p in parts)


def main():
    program, work = sys.argv[1], sys.argv[2]
    folder = os.path.join(work, "images")
    os.makedirs(folder)
    names = []
    for i in range(8):
        name = "test%d.bmp" % (i + 1)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bmp(64, 48, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)] * 4))
        names.append(name)

    log_path = os.path.join(work, "orca-debug.log")
    prefs = os.path.join(work, "orca-prefs")
    os.makedirs(prefs)
    with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
        # Keys are not echoed: what is said is what the program tells.
        quiet_keys = {"enableKeyEcho": False, "enablePrintableKeys": False, "enableModifierKeys": False,
                      "enableNavigationKeys": False, "enableActionKeys": False, "enableFunctionKeys": False}
        json.dump({"general": dict(quiet_keys, activeProfile=["Default", "default"],
                                   startingProfile=["Default", "default"]),
                   "profiles": {"default": dict(quiet_keys, profile=["Default", "default"])},
                   "keybindings": {}, "pronunciations": {}}, f)
    orca = subprocess.Popen(["orca", "--replace", "-u", prefs, "--debug-file", log_path],
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "orca.err"), "w"))
    log = Log(log_path)
    log.settle(quiet=3, most=20)  # Orca's own start-up words
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    pixmend = subprocess.Popen([program], cwd=folder, env=env,
                               stderr=open(os.path.join(work, "pixmend.err"), "w"))
    tour = Tour(log)
    try:
        tour.step("Start", quiet=2.5, check=heard("Pixmend"))
        for i, name in enumerate(names):
            path = os.path.join(folder, name)
            tour.step("Typed Open %d of %s" % (i + 1, name), "Alt+f", "o", wait_for("dialog", "Open"),
                      lambda path=path: type_text(path), "Return", quiet=2.0, check=heard(name))
            tour.step("Where am I after Open %d" % (i + 1), "KP_Enter",
                      check=heard("64 x 48 pixels, 8 bits, Normal size"))
        tour.step("Change Palette opened", "Alt+e", "l", wait_for("dialog", "Change Palette"), quiet=2.0)
        tour.step("Tab", "Tab")
        tour.step("Tab to the grid", "Tab", check=heard("Entry 1 of 16"))
        tour.step("Right in the grid", "Right", check=heard("Entry 2 of 16: red 0, green 255, blue 0"))
        tour.step("Down in the grid", "Down", check=heard("Entry 10 of 16"))
        tour.step("Escape", "Escape", quiet=2.0)
        tour.step("Change Size opened", "Alt+e", "s", wait_for("dialog", "Change Size"), quiet=2.0)
        for i in range(5):
            tour.step("Tab %d" % (i + 1), "Tab")
        tour.step("Tab into the stretch modes", "Tab", check=heard("Stretch mode", "Delete"))
        tour.step("Escape", "Escape", quiet=2.0)
        tour.step("Invert colors", "Alt+e", "i", quiet=2.0)
        tour.step("Where am I after Invert colors", "KP_Enter", check=heard("64 x 48 pixels"))
        tour.step("Zoom 200%", "Alt+v", "2", quiet=2.0, check=heard("Zoom 200%"))
        tour.step("Help opened", "F1", wait_for("frame", "Pixmend Help"), quiet=2.0)
        for i in range(6):
            tour.step("Down %d in the help" % (i + 1), "Down",
                      check=lambda said: bool(said) and not any("\ufdd0" in s or "\ufdd1" in s for s in said))
        tour.step("Escape from the help", "Escape", quiet=2.0)
        tour.step("Exit, which asks to save the inverted image", "Alt+f", "x",
                  check=heard("Do you want to save this bitmap?"))
        tour.step("No to saving", "n", quiet=1.0)
    finally:
        try:
            pixmend.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pixmend.kill()
        orca.terminate()
        try:
            orca.wait(timeout=5)
        except subprocess.TimeoutExpired:
            orca.kill()
    verdicts = tour.verdicts()
    print("\nChecks (on each step's words and the next step's):")
    for name, ok in verdicts:
        print("  %s  %s" % ("ok  " if ok else "NOT ", name))
    bad = [name for name, ok in verdicts if not ok]
    print("%d checks, %d not as expected" % (len(verdicts), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
