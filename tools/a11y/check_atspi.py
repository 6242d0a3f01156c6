#!/usr/bin/python3
"""Checks the programs' dialogs as a screen reader sees them on Linux: through the AT-SPI bus.

Usage: check_atspi.py <program>...   (under an X server: run it inside xvfb-run -a)

Starts a private D-Bus session bus and, through it, the accessibility bus and its registry, as a
desktop session does for a screen reader, and tells them that assistive technology is on. Then it
starts each program with OSTREL_A11Y_TABLE=1, so that the program prints what its core says each
control is (platform/afx/qt/AccessibleTable.h), waits (bounded) until the program's dialog is on
the bus with all its controls, and compares, control by control in template order: role, name,
description (the control's tool tip, as the Slot No. selector's bindings, else empty: the control
id is no words for a screen reader; scripts find a control by its place among the dialog's
children, which is template order), whether it is showing (a control stacked wholly behind others
is not), the label it is labelled by (and that label's label-for), the text of edits and combo
boxes (in a combo box's edit field, named and described as its combo box), and the lines of list
boxes. Each mismatch is one line on stderr; the exit status is 1 if any program had one.
"""

import codecs
import contextlib
import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

WAIT_S = 15.0  # for a program's table, and for its dialog on the bus
POLL_S = 0.05

ROLE_OF_KIND = {
    "static": "LABEL",
    "button": "PUSH_BUTTON",
    "edit": "TEXT",
    "combobox": "COMBO_BOX",
    "combobox+edit": "COMBO_BOX",
    "listbox": "LIST",
}


class Control:
    def __init__(self, kind, control_id, name, value, description, showing, label):
        self.kind, self.id, self.name, self.value = kind, control_id, name, value
        self.description = description
        self.showing = showing == "1"
        self.label = int(label) if label else None  # the index of the label that names it
        self.lines = []  # (text, selected) of a list box

    def __str__(self):
        return f"{self.kind} {self.id or 'IDC_STATIC'} '{self.name}'"


def unescape(field):
    """A field of the program's table: \\\\, \\n and \\t stand for a backslash, a line break and a tab."""
    out, chars = [], iter(field)
    for c in chars:
        out.append({"n": "\n", "t": "\t"}.get(next(chars, ""), "\\") if c == "\\" else c)
    return "".join(out)


def shown(text):
    """A text in a mismatch line, which stays one line: a tip has several."""
    return "None" if text is None else text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def die_with_parent():
    """In a child before it runs: even if we are killed outright, it goes too (the bus takes the
    accessibility bus and registry it started with it)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_session_bus():
    """A private session bus: its address goes into our environment before libatspi reads it. An
    accessibility bus given by the environment (a desktop's) would bypass it: that goes."""
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              preexec_fn=die_with_parent)
    address = daemon.stdout.readline().strip()
    if not address:
        sys.exit("a11y: dbus-daemon gave no session bus address")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    return daemon


def turn_accessibility_on():
    """Starts the accessibility bus (at-spi-bus-launcher, by activation) and marks it enabled,
    as a screen reader does: Qt then exports its widgets without being forced to."""
    from gi.repository import Gio, GLib
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    try:
        session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                          None, Gio.DBusCallFlags.NONE, int(WAIT_S * 1000), None)
    except GLib.Error as error:
        sys.exit(f"a11y: no accessibility bus (is at-spi2-core installed?): {error.message}")


def read_table(process):
    """The table the program prints when its dialog shows, read within WAIT_S."""
    deadline = time.monotonic() + WAIT_S
    caption, controls, pending = None, [], ""
    # A character may be split between two reads.
    decoder = codecs.getincrementaldecoder("utf-8")()
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([process.stdout], [], [], left)[0]:
            raise RuntimeError(f"no control table within {WAIT_S:.0f} s")
        raw = os.read(process.stdout.fileno(), 65536)
        chunk = decoder.decode(raw, final=not raw)
        if not raw:
            raise RuntimeError(f"ended (status {process.wait()}) before its dialog showed")
        pending += chunk
        *lines, pending = pending.split("\n")
        for line in lines:
            fields = [unescape(field) for field in line.split("\t")]
            if fields[0] == "dialog":
                caption = fields[1]
            elif fields[0] == "control":
                controls.append(Control(*fields[1:8]))
            elif fields[0] == "line":
                controls[-1].lines.append((fields[1], fields[2] == "1"))
            elif fields[0] == "end":
                return caption, controls


def find_dialog(Atspi, pid, caption, count):
    """The program's dialog once it is on the bus with all its controls, polled within WAIT_S."""
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            if application is None or application.get_process_id() != pid:
                continue
            application.clear_cache()
            for window_index in range(application.get_child_count()):
                window = application.get_child_at_index(window_index)
                if window is not None and window.get_name() == caption and window.get_child_count() == count:
                    return window
        time.sleep(POLL_S)
    return None


def text_of(Atspi, accessible):
    if "Text" not in accessible.get_interfaces():
        return None
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def compare(Atspi, place, accessible, role, name, description, value=None):
    """The mismatches of one accessible object."""
    found = []
    got_role = accessible.get_role()
    if got_role != getattr(Atspi.Role, role):
        found.append(f"{place}: role is '{accessible.get_role_name()}', expected {role.lower().replace('_', ' ')}")
    for what, got, expected in (("name", accessible.get_name(), name),
                                ("description", accessible.get_description(), description)):
        if got != expected:
            found.append(f"{place}: {what} is '{shown(got)}', expected '{shown(expected)}'")
    if value is not None and text_of(Atspi, accessible) != value:
        found.append(f"{place}: text is '{shown(text_of(Atspi, accessible))}', expected '{shown(value)}'")
    return found


def related(Atspi, accessible, relation):
    """The targets of one kind of relation of an accessible object."""
    targets = []
    for relation_set in accessible.get_relation_set() or []:
        if relation_set.get_relation_type() == relation:
            targets += [relation_set.get_target(i) for i in range(relation_set.get_n_targets())]
    return targets


def check_showing_and_label(Atspi, place, dialog, accessible, control):
    found = []
    showing = accessible.get_state_set().contains(Atspi.StateType.SHOWING)
    if showing != control.showing:
        found.append(f"{place}: {'showing' if showing else 'not showing'}, expected the opposite")
    if control.label is None:
        return found
    label = dialog.get_child_at_index(control.label)
    if label not in related(Atspi, accessible, Atspi.RelationType.LABELLED_BY):
        found.append(f"{place}: not labelled by control {control.label} ('{label.get_name() if label else None}')")
    elif accessible not in related(Atspi, label, Atspi.RelationType.LABEL_FOR):
        found.append(f"{place}: control {control.label} is not its label-for")
    return found


def check_control(Atspi, place, dialog, accessible, control):
    role = ROLE_OF_KIND[control.kind]
    value = control.value if control.kind == "edit" else None
    found = compare(Atspi, place, accessible, role, control.name, control.description, value)
    found += check_showing_and_label(Atspi, place, dialog, accessible, control)
    if control.kind == "combobox+edit":
        # Qt's children of a combo box: its drop-down list, then its edit field.
        field = accessible.get_child_at_index(1) if accessible.get_child_count() == 2 else None
        if field is None:
            found.append(f"{place}: no edit field among its {accessible.get_child_count()} children")
        else:
            found += compare(Atspi, place + " edit field", field, "TEXT", control.name, control.description,
                             control.value)
    if control.kind == "listbox":
        if accessible.get_child_count() != len(control.lines):
            found.append(f"{place}: {accessible.get_child_count()} list items, expected {len(control.lines)}")
        else:
            for row, (text, selected) in enumerate(control.lines):
                item = accessible.get_child_at_index(row)
                found += compare(Atspi, f"{place} line {row}", item, "LIST_ITEM", text, "")
                if item.get_state_set().contains(Atspi.StateType.SELECTED) != selected:
                    found.append(f"{place} line {row}: {'not ' if selected else ''}selected, expected the opposite")
    return found


@contextlib.contextmanager
def accessibility_session():
    """A private session bus with assistive technology on, for as long as the block runs: yields
    the Atspi module."""
    daemon = start_session_bus()
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        turn_accessibility_on()
        yield Atspi
    finally:
        daemon.terminate()
        daemon.wait()


@contextlib.contextmanager
def running(path, args=()):
    """The program started to print its control table, killed when the block ends: yields the
    process and a function giving the lines it has said on stderr so far."""
    env = dict(os.environ, OSTREL_A11Y_TABLE="1", QT_QPA_PLATFORM="xcb")
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen([path, *args], stdout=subprocess.PIPE, stderr=errors, env=env,
                                   preexec_fn=die_with_parent)

        def said():
            errors.seek(0)
            return errors.read().decode(errors="replace").strip().splitlines()

        try:
            yield process, said
        finally:
            process.kill()
            process.wait()
            process.stdout.close()


def check_program(Atspi, path):
    """The mismatches of one program, and how many controls it has."""
    from gi.repository import GLib
    name = os.path.basename(path)
    with running(path) as (process, said):
        try:
            caption, controls = read_table(process)
            dialog = find_dialog(Atspi, process.pid, caption, len(controls))
            if dialog is None:
                return [f"{name}: no dialog '{caption}' with {len(controls)} controls on the AT-SPI bus "
                        f"within {WAIT_S:.0f} s"], len(controls)
            found = compare(Atspi, f"{name}: dialog", dialog, "DIALOG", caption, "")
            for index, control in enumerate(controls):
                found += check_control(Atspi, f"{name}: control {index} ({control})", dialog,
                                       dialog.get_child_at_index(index), control)
            return found, len(controls)
        except (RuntimeError, GLib.Error) as error:  # GLib.Error: the program left the bus mid-walk
            return [f"{name}: {error}"] + [f"{name}: stderr: {line}" for line in said()], 0


def main(programs):
    if not programs:
        sys.exit(__doc__)
    sys.stdout.reconfigure(line_buffering=True)  # in order with the mismatches on stderr
    # Stopped from outside (timeout), the programs and the bus still go with us.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    with accessibility_session() as Atspi:
        passed = failed = 0
        for path in programs:
            started = time.monotonic()
            found, count = check_program(Atspi, path)
            took = time.monotonic() - started
            for line in found:
                print(f"a11y: {line}", file=sys.stderr)
            if found:
                failed += 1
                print(f"a11y: {os.path.basename(path)}: {len(found)} mismatches ({took:.1f} s)")
            else:
                passed += 1
                print(f"a11y: {os.path.basename(path)}: {count} controls as expected ({took:.1f} s)")
        print(f"{passed} passed, {failed} failed")
        return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
