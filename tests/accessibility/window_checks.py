"""Checks of the program's windows as the X server and the window manager see
them, and of the activation and focus a screen reader follows: every dialog
is transient for the window that owns it and stays above it when that window
is clicked, the owner reads as disabled meanwhile, and after every dialog the
main window is active with the focus in the view.

The X side is read with xprop and xwininfo; PIXMEND_TEST_WM names the window
manager, empty on a bare X server (run_with_atspi.sh sets it).
"""

import os
import re
import subprocess
import time

from gi.repository import Atspi

# The helpers and the record of failures of the running check, atspi_check.py.
import __main__ as a

WINDOW_MANAGER = os.environ.get("PIXMEND_TEST_WM", "")


def x_output(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=10).stdout


def x_window(name):
    """The id of the one viewable X window named `name`; None if there is not exactly one."""
    found = []
    for line in x_output("xwininfo", "-root", "-tree").splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
        if match and match.group(2) == name:
            if "IsViewable" in x_output("xwininfo", "-id", match.group(1)):
                found.append(int(match.group(1), 16))
    return found[0] if len(found) == 1 else None


def transient_for(window):
    match = re.search(r"window id # (0x[0-9a-f]+)", x_output("xprop", "-id", hex(window), "WM_TRANSIENT_FOR"))
    return int(match.group(1), 16) if match else None


def stacking():
    """The X windows from the bottom up: as the window manager lists its clients, or as
    the bare server stacks the root's children (xwininfo lists them from the top)."""
    if WINDOW_MANAGER:
        listed = x_output("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed.partition("#")[2])]
    lines = x_output("xwininfo", "-root", "-children").splitlines()
    return [int(m.group(1), 16) for m in (re.match(r"\s+(0x[0-9a-f]+) ", line) for line in lines) if m][::-1]


def above(upper, lower):
    order = stacking()
    return upper in order and lower in order and order.index(upper) > order.index(lower)


def click_beside(main, dialog_box):
    """A click into the main window where `dialog_box` (screen extents) does not cover it."""
    box = Atspi.Component.get_extents(main, Atspi.CoordType.SCREEN)
    for x, y in ((box.x + 12, box.y + box.height - 12), (box.x + box.width - 12, box.y + box.height - 12),
                 (box.x + 12, box.y + box.height // 2), (box.x + box.width - 12, box.y + box.height // 2)):
        inside = (dialog_box.x <= x < dialog_box.x + dialog_box.width and
                  dialog_box.y <= y < dialog_box.y + dialog_box.height)
        if not inside:
            Atspi.generate_mouse_event(x, y, "b1c")
            return True
    return False


def reads_disabled(states):
    return "enabled" not in states and "sensitive" not in states


def check_transient_for(main_name, window_name, what):
    """The X window named `window_name` is transient for the one named `main_name`; their ids."""
    main_x = x_window(main_name)
    window_x = x_window(window_name)
    a.check(main_x is not None and window_x is not None,
            "the X windows %r and %r of %s are found" % (main_name, window_name, what))
    if main_x is not None and window_x is not None:
        owner = transient_for(window_x)
        a.check(owner == main_x, "%s is transient for the main window %s, not for %s"
                % (what, hex(main_x), owner and hex(owner)))
    return main_x, window_x


def check_stays_above(app, main, dialog, what, ask=None):
    """`dialog` (an AT-SPI window) is transient for the main window, which reads as disabled;
    a click on the main window leaves the dialog above it. With `ask` (Frozen's), the program
    is stopped but while it answers: the window manager stacks on its own."""
    ask = ask or (lambda question, *args: question(*args))
    main_name = ask(main.get_name)
    dialog_name = ask(dialog.get_name)
    main_x, dialog_x = check_transient_for(main_name, dialog_name, what)
    if main_x is None or dialog_x is None:
        return
    main_states = {Atspi.StateType(s).value_nick for s in ask(lambda: main.get_state_set().get_states())}
    a.check(reads_disabled(main_states), "the main window reads as disabled while %s is up, not %r"
            % (what, sorted(main_states)))
    a.check(above(dialog_x, main_x), "%s is above the main window" % what)
    # The click too waits on the program (the registry tells it of the event).
    if not ask(click_beside, main, ask(Atspi.Component.get_extents, dialog, Atspi.CoordType.SCREEN)):
        a.check(False, "the main window shows beside %s" % what)
        return
    # The window manager restacks at once; a little time for a wrong raise to show.
    time.sleep(0.5)
    a.check(above(dialog_x, main_x), "%s stays above the main window clicked, stacked %r"
            % (what, [hex(w) for w in stacking()]))


def check_active_again(app, dialog, what):
    """After a click on its disabled owner, the dialog has the keyboard again."""
    try:
        a.wait_for(lambda: "active" in a.states(dialog), "%s to be active again" % what)
    except AssertionError as e:
        a.check(False, str(e))


def main_ready(app, main, seconds=5.0):
    """Whether the main window becomes active with the focus in the view within `seconds`,
    and what it reads otherwise."""
    end = time.monotonic() + seconds
    while True:
        a.pump()
        where = a.focused(app)
        active = "active" in a.states(main)
        if active and where and where[0] == main and where[1].get_role_name() == "canvas":
            return True, ""
        if time.monotonic() > end:
            return False, "active: %s, focus: %s" % (
                active, where and (where[0].get_name(), where[1].get_role_name(), where[1].get_name()))
        time.sleep(0.02)


def check_main_ready(app, main, what):
    ready, seen = main_ready(app, main)
    a.check(ready, "the main window is active with the focus in the view %s (%s)" % (what, seen))


def check_typed_opens(app, main, folder, count=8):
    """`count` files opened by typing a path into the Open dialog and Enter: after each the
    main window is active and the focus in the view."""
    names = []
    for i in range(count):
        name = "TYPED%d.BMP" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(a.bmp(40 + i, 30))
        names.append(name)
    lost = []
    for name in names:
        a.do_action(a.find(main, "menu item", "Open..."), "Press")
        dialog = a.wait_for(lambda: a.window_named(app, "dialog", "Open"), "the Open dialog")
        field = a.wait_for(lambda: a.find(dialog, "text", "File name:"), "the file name field")
        a.wait_for(lambda: "focused" in a.states(field), "the focus in the file name field")
        if name == names[0]:
            check_transient_for(main.get_name(), "Open", "the Open dialog")
        path = os.path.join(folder, name)
        Atspi.generate_keyboard_event(0, path, Atspi.KeySynthType.STRING)
        a.wait_for(lambda: a.text_of(field) == path, "the typed path in the field")
        a.press_key(0xFF0D)  # Return
        a.wait_for(lambda: main.get_name() == "Pixmend : " + name, "the title after opening " + name)
        ready, seen = main_ready(app, main)
        if not ready:
            lost.append((name, seen))
    a.check(not lost, "%d of %d typed Opens lost the focus: %r" % (len(lost), count, lost))


def check_size_dialog_stays_above(app, main):
    """Change Size, a dialog of the program's own, over the main window it is owned by."""
    dialog = a.open_dialog(app, main, "Change size...", "Change Size")
    check_stays_above(app, main, dialog, "Change Size")
    check_active_again(app, dialog, "Change Size")
    a.do_action(a.find(dialog, "push button", "Cancel"), "Press")
    a.wait_for(lambda: a.window_named(app, "dialog", "Change Size") is None, "Change Size to close")
    check_main_ready(app, main, "after Change Size")


def check_box_stays_above(app, main):
    """About, a message box, over the main window it is owned by."""
    a.do_action(a.find(main, "menu item", "About..."), "Press")
    box = a.wait_for(lambda: a.window_named(app, "alert"), "the About box")
    check_stays_above(app, main, box, "the About box")
    check_active_again(app, box, "the About box")
    a.do_action(a.find(box, "push button", "OK"), "Press")
    a.wait_for(lambda: a.window_named(app, "alert") is None, "the About box to close")
    check_main_ready(app, main, "after the About box")


def check_progress_stays_above(app, main, proc):
    """The progress of a dithering (a modeless dialog while its owner is disabled) over the
    main window, read and clicked while the program is stopped between questions; then
    cancelled by its button."""
    dialog = a.open_mono_dialog(app, main)
    a.do_action(a.find(dialog, "push button", "Ok"), "Press")
    progress = a.wait_for(lambda: a.window_named(app, "dialog", "Dithering in progress"), "the progress dialog")
    with a.Frozen(proc.pid) as ask:
        check_stays_above(app, main, progress, "the progress dialog", ask)
        cancel = ask(a.find, progress, "push button", "Cancel")
        ask(a.do_action, cancel, "Press")
    a.wait_for(lambda: a.window_named(app, "dialog", "Dithering in progress") is None, "Cancel to end the dithering")
    check_main_ready(app, main, "after the dithering")
