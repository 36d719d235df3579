"""Reads the real program as a screen reader does, through AT-SPI only.

Run inside a private X server, D-Bus session and accessibility bus (see
run_with_atspi.sh): starts PROGRAM in a temporary folder, then checks the
main window's role and title before and after Open, every menu item's name,
state and key, the Open dialog's fields, the scroll bars, the dialogs of the
image operations (Change Size with its grouped stretch modes, Change Palette
with its colour grid by keyboard, Monochromatic and the progress value of a
dithering, which Escape cancels), the view's description, a message box,
About and the help as a document, and exits through the menu: with no
question, as every operation was cancelled. Along the way window_checks.py
checks the dialogs against their owner (X transient-for, stacking, disabled
owner) and that the main window is active with the focus in the view after
every dialog, also after eight typed Opens. With --openbox, run_with_atspi.sh
runs the window manager openbox on the X server.

usage: atspi_check.py PROGRAM
"""

import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import window_checks  # noqa: E402

# The names libatspi 2.46 marks deprecated have no others in its bindings.
warnings.filterwarnings("ignore", category=DeprecationWarning)

TIMEOUT = 20.0
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(predicate, what):
    """Polls `predicate` (events pumped in between) until it gives a value."""
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        pump()
        try:
            value = predicate()
        except GLib.GError:  # an object went away while it was read
            value = None
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def states(obj):
    return {Atspi.StateType(s).value_nick for s in obj.get_state_set().get_states()}


def walk(obj):
    yield obj
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name=None, showing=False):
    for obj in walk(root):
        if obj.get_role_name() == role and (name is None or obj.get_name() == name):
            if not showing or "showing" in states(obj):
                return obj
    return None


def has(obj, interface):
    return interface in obj.get_interfaces()


def do_action(obj, name):
    if has(obj, "Action"):
        for i in range(Atspi.Action.get_n_actions(obj)):
            if Atspi.Action.get_action_name(obj, i) == name:
                Atspi.Action.do_action(obj, i)
                return
    raise AssertionError("%s %r has no action %s" % (obj.get_role_name(), obj.get_name(), name))


def key_binding(obj):
    if not has(obj, "Action") or Atspi.Action.get_n_actions(obj) == 0:
        return ""
    return Atspi.Action.get_key_binding(obj, 0)


def text_of(obj):
    return Atspi.Text.get_text(obj, 0, -1) if has(obj, "Text") else ""


def press_key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.PRESSRELEASE | Atspi.KeySynthType.SYM)


def top_levels(app):
    return [app.get_child_at_index(i) for i in range(app.get_child_count())]


def window_named(app, role, name=None):
    for w in top_levels(app):
        if w is not None and w.get_role_name() == role and (name is None or w.get_name() == name):
            if "showing" in states(w):
                return w
    return None


def focused(app):
    for w in top_levels(app):
        for obj in walk(w):
            if "focused" in states(obj):
                return w, obj
    return None


def bmp(width, height):
    """An 8-bit BMP of two colours, black and white, in stripes."""
    row = (width + 3) & ~3
    pixels = (bytes((x // 8) & 1 for x in range(width)) + b"\0" * (row - width)) * height
    table = b"\0\0\0\0" + b"\xff\xff\xff\0"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 0, 0, 2, 0)
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


# Menu items: name, key, grayed and checked with no image on the clipboard or in the window.
# The key is the mnemonic, then the accelerator, as Qt's own menus give them.
MENU = [
    ("Open...", "Alt+O", False, False), ("Save", "Alt+S", True, False), ("Save as...", "Alt+A", True, False),
    ("Exit", "Alt+X", False, False),
    ("Undo", "Alt+U;Ctrl+Z", True, False), ("Redo", "Alt+R;Ctrl+Y", True, False),
    ("Copy", "Alt+C;Ctrl+C", True, False), ("Copy DIB", "Alt+D;Ctrl+D", True, False),
    ("Paste", "Alt+P;Ctrl+V", True, False),
    ("Change size...", "Alt+S", True, False), ("Change palette...", "Alt+L", True, False),
    ("Invert colors", "Alt+I", True, False), ("Monochromatic...", "Alt+M", True, False),
    ("Normal size", "Alt+N", False, True), ("Zoom 200%", "Alt+2", False, False),
    ("Zoom 400%", "Alt+4", False, False), ("Shrink 50%", "Alt+S", False, False),
    ("Fit in window", "Alt+F", False, False),
    ("Contents", "Alt+C", False, False), ("About...", "Alt+A", False, False),
]
TITLES = [("File", "Alt+F"), ("Edit", "Alt+E"), ("View", "Alt+V"), ("Help", "Alt+H")]

# Items enabled once an image is open, read without opening their popup.
ENABLED_WITH_IMAGE = ["Save", "Save as...", "Copy", "Copy DIB", "Change size...", "Change palette...",
                      "Invert colors", "Monochromatic..."]


def labelled_field(dialog, name, key=None):
    """The text field named `name`, checked to be labelled by it and, when `key` is given, to have that key."""
    field = find(dialog, "text", name)
    check(field is not None, "%r has a text field named %r" % (dialog.get_name(), name))
    if field is None:
        return None
    labels = [r.get_target(0).get_name() for r in field.get_relation_set()
              if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    check(labels == [name], "the field %r is labelled by %r, not %r" % (name, name, labels))
    if key is not None:
        check(key_binding(field) == key, "the field %r has the key %r, not %r" % (name, key, key_binding(field)))
    return field


def check_buttons(dialog, expected):
    """Each (role, name, key, checked) of `expected` is in `dialog` as told."""
    for role, name, key, checked in expected:
        button = find(dialog, role, name)
        if button is None:
            check(False, "%r has a %s named %r" % (dialog.get_name(), role, name))
            continue
        check(key_binding(button) == key, "%r has the key %r, not %r" % (name, key, key_binding(button)))
        check(("checked" in states(button)) == checked, "%r is %s" % (name, "checked" if checked else "not checked"))


def check_default(dialog, name="Ok"):
    check("is-default" in states(find(dialog, "push button", name)), "%r is the default button" % name)


def open_dialog(app, main, item, title):
    do_action(find(main, "menu item", item), "Press")
    return wait_for(lambda: window_named(app, "dialog", title), "the dialog " + title)


def close_dialog(app, main, dialog, button="Cancel"):
    title = dialog.get_name()
    do_action(find(dialog, "push button", button), "Press")
    wait_for(lambda: window_named(app, "dialog", title) is None, title + " to close")
    where = wait_for(lambda: focused(app), "the focus after " + title)
    check(where[0] == main, "the focus is in the main window after %s" % title)
    window_checks.check_main_ready(app, main, "after " + title)


def toggle(dialog, role, name, checked):
    do_action(find(dialog, role, name), "Toggle")
    wait_for(lambda: ("checked" in states(find(dialog, role, name))) == checked,
             "%r to read as %s" % (name, "checked" if checked else "not checked"))


def open_file(app, main, path):
    do_action(find(main, "menu item", "Open..."), "Press")
    dialog = wait_for(lambda: window_named(app, "dialog", "Open"), "the Open dialog")
    field = labelled_field(dialog, "File name:")
    check(find(dialog, "combo box", "Bitmap files (*.BMP)") is not None, "the file type list names the filter")
    if field is None:
        return
    Atspi.EditableText.set_text_contents(field, path)
    wait_for(lambda: "sensitive" in states(find(dialog, "push button", "Open")), "Open to be enabled")
    do_action(find(dialog, "push button", "Open"), "Press")


def check_size_dialog(app, main):
    dialog = open_dialog(app, main, "Change size...", "Change Size")
    width = labelled_field(dialog, "X Size", "Alt+X")
    height = labelled_field(dialog, "Y Size", "Alt+Y")
    if width is not None and height is not None:
        check((text_of(width), text_of(height)) == ("1000", "700"),
              "the size fields hold 1000 and 700, not %r and %r" % (text_of(width), text_of(height)))
        check("focused" in states(width), "the X Size field has the focus")
        check_field_read_whole(width)
    check_default(dialog)
    check_stretch_group(dialog)
    check_buttons(dialog, [("check box", "Horiz. mirror", "Alt+H", False),
                           ("check box", "Vert. mirror", "Alt+V", False),
                           ("radio button", "AND", "Alt+A", False), ("radio button", "OR", "Alt+O", False),
                           ("radio button", "Delete", "Alt+D", True)])
    # Presses from outside check as clicks do: one mode stays checked.
    toggle(dialog, "check box", "Horiz. mirror", True)
    toggle(dialog, "radio button", "AND", True)
    check("checked" not in states(find(dialog, "radio button", "Delete")), "'Delete' is no longer checked")
    close_dialog(app, main, dialog)


def check_stretch_group(dialog):
    """The radio buttons are members of the group box, named by it; Tab from the last
    check box lands on the checked one, Delete; Shift+Tab leaves the group."""
    group = find(dialog, "panel", "Stretch mode")
    check(group is not None, "the stretch modes are grouped as 'Stretch mode'")
    for name in ("AND", "OR", "Delete"):
        button = find(dialog, "radio button", name)
        if button is None or group is None:
            continue
        check(button.get_parent() == group, "%r lies in the group 'Stretch mode'" % name)
        labels = [r.get_target(0).get_name() for r in button.get_relation_set()
                  if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
        check(labels == ["Stretch mode"], "%r is labelled by its group, not %r" % (name, labels))
    vert = find(dialog, "check box", "Vert. mirror")
    # From the X Size field over Y Size, Ok, Cancel and the two check boxes.
    for _ in range(5):
        press_key(0xFF09)  # Tab
    wait_for(lambda: "focused" in states(vert), "Tab to reach 'Vert. mirror'")
    press_key(0xFF09)
    delete = find(dialog, "radio button", "Delete")
    wait_for(lambda: "focused" in states(delete), "Tab to land on the checked stretch mode, Delete")
    press_key(0xFE20)  # Shift+Tab (ISO_Left_Tab)
    wait_for(lambda: "focused" in states(vert), "Shift+Tab to leave the group")


def check_field_read_whole(field):
    """A field's text attributes cover its whole text, so none of it is lost."""
    count = Atspi.Text.get_character_count(field)
    run = Atspi.Text.get_attribute_run(field, 0, False)
    check((run.start_offset, run.end_offset) == (0, count),
          "the attribute run of %r covers its %d characters, not %d-%d"
          % (field.get_name(), count, run.start_offset, run.end_offset))


def check_grid_by_keyboard(app, dialog, entries):
    """Tab from Cancel reaches the colour grid, a list of entries named by number and
    colour with the selected one focused; Right moves the selection."""
    press_key(0xFF09)  # Tab: Cancel
    press_key(0xFF09)  # Tab: the grid
    grid = wait_for(lambda: find(dialog, "list", "Colors"), "the colour grid as a list named Colors")
    wait_for(lambda: "focused" in states(grid), "Tab to reach the colour grid")
    names = [grid.get_child_at_index(i).get_name() for i in range(grid.get_child_count())]
    check(names == entries, "the grid's entries read %r, not %r" % (entries, names))
    first = grid.get_child_at_index(0)
    check(first.get_role_name() == "list item" and {"selected", "focused"} <= states(first),
          "the first entry is a selected, focused list item")
    press_key(0xFF53)  # Right
    second = grid.get_child_at_index(1)
    wait_for(lambda: {"selected", "focused"} <= states(second), "Right to select the second entry")
    check("selected" not in states(first), "the first entry is no longer selected")
    # A click on the first cell selects it again, as before.
    box = Atspi.Component.get_extents(first, Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")
    wait_for(lambda: "selected" in states(first), "a click to select the first entry")


def check_palette_dialog(app, main):
    dialog = open_dialog(app, main, "Change palette...", "Change Palette")
    check_default(dialog)
    check("focused" in states(find(dialog, "push button", "Ok")), "Ok has the focus")
    check_buttons(dialog, [("push button", "Solid colors", "Alt+S", False)])
    check_grid_by_keyboard(app, dialog, ["Entry 1 of 2: red 0, green 0, blue 0",
                                         "Entry 2 of 2: red 255, green 255, blue 255"])
    close_dialog(app, main, dialog)


def open_mono_dialog(app, main):
    """The Monochromatic dialog checked, with Dithering checked at the end."""
    dialog = open_dialog(app, main, "Monochromatic...", "Monochromatic")
    field = labelled_field(dialog, "Threshold (0-255)", "Alt+T")
    if field is not None:
        check(text_of(field) == "128", "the threshold field holds 128, not %r" % text_of(field))
        check("focused" in states(field), "the threshold field has the focus")
    check_default(dialog)
    check_buttons(dialog, [("check box", "Dithering", "Alt+D", False)])
    toggle(dialog, "check box", "Dithering", True)
    if field is not None:
        wait_for(lambda: "sensitive" not in states(field), "the threshold field to be disabled by Dithering")
    return dialog


class Frozen:
    """Keeps the program stopped but while it answers a question: a dithering,
    which pumps its queue once a row, moves on a few rows a question, so its
    progress dialog stays up while it is read, however fast the machine."""

    def __init__(self, pid):
        self.pid = pid

    def __enter__(self):
        os.kill(self.pid, signal.SIGSTOP)
        return self.ask

    def __exit__(self, *exc):
        os.kill(self.pid, signal.SIGCONT)

    def ask(self, question, *args):
        os.kill(self.pid, signal.SIGCONT)
        try:
            return question(*args)
        finally:
            os.kill(self.pid, signal.SIGSTOP)


def asked_tree(ask, obj):
    """(role, name, states, value) of `obj` and of everything under it; value is
    None for an object without a value."""
    found = []

    def visit(o):
        nicks = {Atspi.StateType(x).value_nick for x in ask(lambda: o.get_state_set().get_states())}
        value = ask(lambda: Atspi.Value.get_current_value(o) if has(o, "Value") else None)
        found.append((ask(o.get_role_name), ask(o.get_name), nicks, value))
        for i in range(ask(o.get_child_count)):
            child = ask(o.get_child_at_index, i)
            if child is not None:
                visit(child)

    visit(obj)
    return found


def check_progress_value(tree):
    """The progress reads as one value with its label, 'done:' and the percentage,
    and no '%' or 'done:' apart."""
    bars = [(name, value) for role, name, _, value in tree if role == "progress bar"]
    check(len(bars) == 1 and bars[0][0] == "done:" and bars[0][1] is not None and 0 <= bars[0][1] <= 100,
          "the progress is one value named 'done:', not %r" % bars)
    labels = [name for role, name, _, _ in tree if role == "label"]
    check(labels == [], "no label reads apart from the progress value, not %r" % labels)


def check_dithering(app, main, proc):
    """Dithering a large image: its progress dialog read, then cancelled by Escape."""
    dialog = open_mono_dialog(app, main)
    do_action(find(dialog, "push button", "Ok"), "Press")
    progress = wait_for(lambda: window_named(app, "dialog", "Dithering in progress"), "the progress dialog")
    with Frozen(proc.pid) as ask:
        tree = asked_tree(ask, progress)
    check_progress_value(tree)
    cancel = [nicks for role, name, nicks, _ in tree if (role, name) == ("push button", "Cancel")]
    check(cancel and "focused" in cancel[0], "the progress dialog's Cancel has the focus")
    check("active" in tree[0][2], "the progress dialog is active")
    press_key(0xFF1B)  # Escape
    wait_for(lambda: window_named(app, "dialog", "Dithering in progress") is None, "Escape to cancel the dithering")
    where = wait_for(lambda: focused(app), "the focus after the dithering")
    check(where[0] == main, "the focus is in the main window after the dithering")
    window_checks.check_main_ready(app, main, "after the dithering")


def check_box(app, main, text, icon):
    box = wait_for(lambda: window_named(app, "alert"), "a message box")
    check(box.get_name() == "Pixmend", "the box's caption is Pixmend, not %r" % box.get_name())
    check(find(box, "label", text) is not None, "the box says %r" % text)
    check(find(box, "image", icon) is not None, "the box's icon is named %s" % icon)
    buttons = [b.get_name() for b in walk(box) if b.get_role_name() == "push button"]
    check(buttons == ["OK"], "the box has one button OK, not %r" % buttons)
    do_action(find(box, "push button", "OK"), "Press")
    wait_for(lambda: window_named(app, "alert") is None, "the box to close")
    where = wait_for(lambda: focused(app), "the focus after the box")
    check(where[0] == main, "the focus is in the main window after the box")
    window_checks.check_main_ready(app, main, "after the box %r" % text[:20])


def check_help_document(helpwin):
    """The help is a focused read-only document: the caret moves down a line at a
    time, headings and paragraphs differ in their attributes, and its text holds no
    frame markers."""
    doc = find(helpwin, "document frame")
    check(doc is not None, "the help reads as a document")
    if doc is None:
        return
    wait_for(lambda: "focused" in states(doc), "the focus in the help document")
    check({"read-only", "multi-line"} <= states(doc), "the help document is read-only and multi-line")
    text = text_of(doc)
    check("\ufdd0" not in text and "\ufdd1" not in text and "\u2029" not in text,
          "the help's text holds no frame or block markers")
    start = Atspi.Text.get_caret_offset(doc)
    press_key(0xFF54)  # Down
    wait_for(lambda: Atspi.Text.get_caret_offset(doc) > start, "Down to move the caret")
    caret = Atspi.Text.get_caret_offset(doc)
    line = Atspi.Text.get_text_at_offset(doc, caret, Atspi.TextBoundaryType.LINE_START)
    check(line.content.strip() != "" and line.content.strip() != text.strip(),
          "the line at the caret is one line, not %r" % line.content[:80])
    # The first block is the title, a heading; a paragraph follows it.
    heading = Atspi.Text.get_attribute_run(doc, 0, False)
    body_at = text.index("Pixmend holds") if "Pixmend holds" in text else heading.end_offset + 1
    body = Atspi.Text.get_attribute_run(doc, body_at, False)
    heading_attrs, body_attrs = dict(heading[0]), dict(body[0])
    check(heading_attrs.get("weight") != body_attrs.get("weight") or
          heading_attrs.get("size") != body_attrs.get("size"),
          "a heading and a paragraph read apart, not %r and %r" % (heading_attrs, body_attrs))
    keys = text.find("Ctrl+C")
    if keys >= 0:
        row = Atspi.Text.get_text_at_offset(doc, keys, Atspi.TextBoundaryType.LINE_START).content
        check(row.count("\n") <= 2 and "Ctrl+C" in row and len(row.split()) > 1,
              "a row of the Keys table reads as one line, not %r" % row)


def check_menu_titles(main):
    for name, key in TITLES:
        title = find(main, "menu item", name)
        check(title is not None and key_binding(title) == key,
              "the menu title %r has the key %r, not %r" % (name, key, title and key_binding(title)))


def check_states_current(main):
    """After Open, the items that need an image read enabled without their popup opening."""
    for name in ENABLED_WITH_IMAGE:
        item = find(main, "menu item", name)
        wait_for(lambda: item is not None and "enabled" in states(item),
                 "%r to read enabled after Open, its popup unopened" % name)


def check_view_description(app, main, expected):
    canvas = wait_for(lambda: find(main, "canvas"), "the view")
    wait_for(lambda: canvas.get_description() == expected,
             "the view's description %r, not %r" % (expected, canvas.get_description()))


def check_view_after_command(app, main, item, expected):
    """A menu command without a dialog changes the view's description and leaves
    the focus in the view, told again after the menu."""
    focused_events = []

    def on_focus(event):
        if event.detail1 == 1:
            focused_events.append(event.source.get_role_name())

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    do_action(find(main, "menu item", item), "Press")
    check_view_description(app, main, expected)
    wait_for(lambda: "canvas" in focused_events, "the focus on the view told after %s" % item)
    listener.deregister("object:state-changed:focused")
    where = wait_for(lambda: focused(app), "the focus after " + item)
    check(where[1].get_role_name() == "canvas", "the focus is in the view after %s" % item)


def application_of(desktop, proc):
    """The accessible application of process `proc`; None until it is on the bus."""
    if proc.poll() is not None:
        raise AssertionError("the program exited with %d before it appeared on the "
                             "accessibility bus" % proc.returncode)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a is not None and a.get_name() == "pixmend" and a.get_process_id() == proc.pid:
            return a
    return None


def exit_program(main, proc, who):
    """File > Exit, pressed as an assistive technology does; the process must end with 0."""
    try:
        do_action(find(main, "menu item", "Exit"), "Press")
    except GLib.GError:  # the program may be gone before it replies
        pass
    check(proc.wait(timeout=TIMEOUT) == 0, who + " exits with 0")


def check_paste_offered_at_start(program, folder, env):
    """With another program's image on the clipboard before start-up, the first look at the
    menus offers Paste."""
    owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "image/bmp", "-i", "-quiet",
                              os.path.join(folder, "STRIPES.BMP")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc = None
    try:
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                                        capture_output=True).stdout.find(b"image/bmp") >= 0,
                 "xclip holding the clipboard")
        proc = subprocess.Popen([program], cwd=folder, env=env)
        desktop = Atspi.get_desktop(0)
        app = wait_for(lambda: application_of(desktop, proc), "the second run on the accessibility bus")
        app.set_cache_mask(Atspi.Cache.NONE)
        main = wait_for(lambda: window_named(app, "frame", "Pixmend"), "the second run's main window")
        wait_for(lambda: "active" in states(main), "the second run's main window to be active")
        press_key(0xFFE9)  # Alt_L
        wait_for(lambda: "focused" in states(find(main, "menu item", "File")), "the lit menu bar")
        paste = find(main, "menu item", "Paste")
        check(paste is not None and "enabled" in states(paste),
              "Paste is offered at the first look when another program holds an image")
        press_key(0xFF1B)  # Escape
        exit_program(main, proc, "the second run")
    finally:
        for p in (proc, owner):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="pixmend-atspi-")
    with open(os.path.join(folder, "STRIPES.BMP"), "wb") as f:
        f.write(bmp(1000, 700))
    # Large enough that its dithering is still running while its progress is read.
    with open(os.path.join(folder, "LARGE.BMP"), "wb") as f:
        f.write(bmp(2000, 8000))
    with open(os.path.join(folder, "BROKEN.BMP"), "wb") as f:
        f.write(b"not a bitmap at all")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([program], cwd=folder, env=env)
    try:
        desktop = Atspi.get_desktop(0)

        app = wait_for(lambda: application_of(desktop, proc), "the program on the accessibility bus")
        # States are read afresh each time, not from what events left in a cache.
        app.set_cache_mask(Atspi.Cache.NONE)
        main = wait_for(lambda: window_named(app, "frame", "Pixmend"), "the main window")
        names = []

        def renamed(event):
            names.append(event.source.get_name())

        listener = Atspi.EventListener.new(renamed)
        listener.register("object:property-change:accessible-name")

        where = wait_for(lambda: focused(app), "the focus after start-up")
        check(where[0] == main and where[1].get_role_name() == "canvas" and where[1].get_name() == "Image",
              "the view (canvas 'Image') has the focus after start-up")

        # Tapping Alt lights the menu bar and every popup gets its states.
        wait_for(lambda: "active" in states(main), "the main window to be active")
        press_key(0xFFE9)  # Alt_L
        wait_for(lambda: "focused" in states(find(main, "menu item", "File")), "the lit menu bar")
        for name, key, grayed, checked in MENU:
            item = find(main, "menu item", name)
            if item is None:
                check(False, "a menu item is named %r" % name)
                continue
            s = states(item)
            check(("enabled" not in s) == grayed, "%r is %s" % (name, "grayed" if grayed else "enabled"))
            check(("checked" in s) == checked, "%r is %s" % (name, "checked" if checked else "not checked"))
            check(key_binding(item) == key, "%r has the key %r, not %r" % (name, key, key_binding(item)))
        check_menu_titles(main)
        press_key(0xFF1B)  # Escape
        wait_for(lambda: focused(app) and focused(app)[1].get_role_name() == "canvas", "the menu bar left")

        # Open: the title and the view's name follow the file.
        open_file(app, main, os.path.join(folder, "STRIPES.BMP"))
        wait_for(lambda: main.get_name() == "Pixmend : STRIPES.BMP", "the title after Open")
        wait_for(lambda: "Pixmend : STRIPES.BMP" in names, "the name-changed event of the title")
        listener.deregister("object:property-change:accessible-name")
        check(find(main, "canvas", "STRIPES.BMP") is not None, "the view is named by the file")
        where = wait_for(lambda: focused(app), "the focus after the file dialog")
        check(where[0] == main, "the focus is in the main window after the file dialog")
        window_checks.check_main_ready(app, main, "after the file dialog")
        check_states_current(main)
        check_view_description(app, main, "1000 x 700 pixels, 8 bits, Normal size")
        check_view_after_command(app, main, "Zoom 200%", "1000 x 700 pixels, 8 bits, Zoom 200%")
        check_view_after_command(app, main, "Normal size", "1000 x 700 pixels, 8 bits, Normal size")

        # A scroll bar's value set from outside scrolls the view.
        bar = find(main, "scroll bar", "Vertical scroll bar", showing=True)
        check(bar is not None, "a shown scroll bar is named 'Vertical scroll bar'")
        check(find(main, "scroll bar", "Horizontal scroll bar", showing=True) is not None,
              "a shown scroll bar is named 'Horizontal scroll bar'")
        if bar is not None:
            Atspi.Value.set_current_value(bar, 3)
            wait_for(lambda: Atspi.Value.get_current_value(bar) == 3, "the view scrolled to position 3")

        # The dialogs of the image operations, each cancelled.
        check_size_dialog(app, main)
        window_checks.check_size_dialog_stays_above(app, main)
        check_palette_dialog(app, main)
        dialog = open_mono_dialog(app, main)
        close_dialog(app, main, dialog)
        open_file(app, main, os.path.join(folder, "LARGE.BMP"))
        wait_for(lambda: main.get_name() == "Pixmend : LARGE.BMP", "the title after opening LARGE.BMP")
        check_dithering(app, main, proc)
        window_checks.check_progress_stays_above(app, main, proc)
        window_checks.check_box_stays_above(app, main)

        # A refused file: the warning box.
        open_file(app, main, os.path.join(folder, "BROKEN.BMP"))
        check_box(app, main, "File format not valid", "Warning")

        do_action(find(main, "menu item", "About..."), "Press")
        check_box(app, main, "     Pixmend 1.1\nA simple program to modify\nsome parameters of bitmaps\n"
                  "     The Pixmend developers, 2026\nDistributed under the MIT License.", "Information")

        # Help beside the program, closed by Escape.
        do_action(find(main, "menu item", "Contents"), "Press")
        helpwin = wait_for(lambda: window_named(app, "frame", "Pixmend Help"), "the help window")
        window_checks.check_transient_for(main.get_name(), "Pixmend Help", "the help window")
        shown = " ".join(text_of(o) for o in walk(helpwin))
        check("Zoom 400%" in shown, "the help window shows the guide, not %r" % shown[:80])
        wait_for(lambda: "active" in states(helpwin), "the help window to be active")
        check_help_document(helpwin)
        press_key(0xFF1B)
        wait_for(lambda: window_named(app, "frame", "Pixmend Help") is None, "Escape to close the help")
        where = wait_for(lambda: focused(app), "the focus after the help")
        check(where[0] == main, "the focus is in the main window after the help")
        window_checks.check_main_ready(app, main, "after the help")

        window_checks.check_typed_opens(app, main, folder)

        exit_program(main, proc, "the program")

        check_paste_offered_at_start(program, folder, env)
    except AssertionError as e:
        failures.append(str(e))
        print("FAIL:", e, flush=True)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    print("%d failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
