#!/usr/bin/python3
"""Eavesdrop watching a recorded trace, driven as a user would, over the AT-SPI bus.

Usage: watch_replay.py <eavesdrop> <trace> <line pattern>...   (under an X server: inside xvfb-run -a)

Starts Eavesdrop with slot 0 bound to replay:<trace>, presses Initial Master and Add Node (node
1, the dialog's first), and waits (bounded) until its monitor list has a line matching each
pattern (a Python regular expression, matched at the line's start). Prints the list; the exit
status is 1 if a pattern never matched, and the program's standard error is shown then.
"""

import re
import sys
import time

import check_atspi

WAIT_S = 15.0


def press(Atspi, dialog, name):
    """Presses the button once it is there to press: a press may renew the dialog's objects."""
    from gi.repository import GLib
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        dialog.clear_cache()
        for index in range(dialog.get_child_count()):
            control = dialog.get_child_at_index(index)
            if control is not None and control.get_name() == name and control.get_role() == Atspi.Role.PUSH_BUTTON:
                try:
                    Atspi.Action.do_action(control, 0)
                    return
                except GLib.Error:
                    break
        time.sleep(check_atspi.POLL_S)
    raise RuntimeError(f"no button '{name}' to press within {WAIT_S:.0f} s")


def monitor_lines(Atspi, dialog):
    for index in range(dialog.get_child_count()):
        control = dialog.get_child_at_index(index)
        if control.get_role() == Atspi.Role.LIST:
            control.clear_cache()
            return [control.get_child_at_index(i).get_name() for i in range(control.get_child_count())]
    raise RuntimeError("no monitor list")


def watch(Atspi, program, trace, wanted):
    with check_atspi.running(program, ["--slot", f"0=replay:{trace}"]) as (process, said):
        caption, controls = check_atspi.read_table(process)
        dialog = check_atspi.find_dialog(Atspi, process.pid, caption, len(controls))
        if dialog is None:
            raise RuntimeError(f"no dialog '{caption}' on the AT-SPI bus")
        press(Atspi, dialog, "Initial Master")
        press(Atspi, dialog, "Add Node")
        deadline = time.monotonic() + WAIT_S
        missing = wanted
        while missing and time.monotonic() < deadline:
            time.sleep(check_atspi.POLL_S)
            lines = monitor_lines(Atspi, dialog)
            missing = [w for w in wanted if not any(re.match(w, line) for line in lines)]
        return lines, missing, said()


def main(program, trace, *wanted):
    with check_atspi.accessibility_session() as Atspi:
        lines, missing, said = watch(Atspi, program, trace, wanted)
        for line in lines:
            print(f"replay: monitor: {line}")
        for pattern in missing:
            print(f"replay: no monitor line matches '{pattern}'", file=sys.stderr)
        for line in said if missing else []:
            print(f"replay: stderr: {line}", file=sys.stderr)
        return 1 if missing else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
