#!/usr/bin/python3
"""ProcData in an operator's ordinary hands, over the AT-SPI bus: text set as a screen reader or
voice control sets it (EditableText), never picked from a list.

Usage: operator_hands.py <procdata>   (under an X server: inside xvfb-run -a)

Starts ProcData on the simulated network with a candump trace of slot 0, presses Initial Master,
sets the Node ID selector's field to "3" and presses Add Node, then sets the COB-ID to "2G03" (the
dialog's filter refuses the G), Len to "1" and Data 1 to "5A" and presses PDO Write. Checks that
the program polls node 3 (its list shows 0x183), that the bus carried 203#5A and no write to the
COB-ID shown before, and that Shutdown, stacked under Initial Master, was not showing before it.
The exit status is 1 on any mismatch, each said on stderr.
"""

import os
import sys
import tempfile
import time

import check_atspi
import watch_replay

WAIT_S = 15.0


def control_named(Atspi, dialog, name, role):
    dialog.clear_cache()
    for index in range(dialog.get_child_count()):
        control = dialog.get_child_at_index(index)
        if control is not None and control.get_name() == name and control.get_role() == role:
            return control
    raise RuntimeError(f"no {role.value_nick} '{name}'")


def set_text(Atspi, dialog, name, text):
    """Sets a field's whole text as assistive technology does; a combo box's is its edit field."""
    control = control_named(Atspi, dialog, name, Atspi.Role.TEXT) if name.startswith("Data") or name.startswith(
        "Cob") else control_named(Atspi, dialog, name, Atspi.Role.COMBO_BOX).get_child_at_index(1)
    if not Atspi.EditableText.set_text_contents(control, text):
        raise RuntimeError(f"'{name}' refused the text '{text}'")


def enabled(Atspi, dialog, name, role):
    """Whether the control takes input yet: a press is carried out after do_action returns."""
    return lambda: control_named(Atspi, dialog, name, role).get_state_set().contains(Atspi.StateType.ENABLED)


def wait_for(what, condition):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(check_atspi.POLL_S)
    print(f"hands: {what}", file=sys.stderr)
    return False


def drive(Atspi, program, trace):
    os.environ["OSTREL_TRACE"] = trace
    found = []
    with check_atspi.running(program, ["--slot", "0=sim"]) as (process, said):
        caption, controls = check_atspi.read_table(process)
        dialog = check_atspi.find_dialog(Atspi, process.pid, caption, len(controls))
        if dialog is None:
            raise RuntimeError(f"no dialog '{caption}' on the AT-SPI bus")
        shutdown = control_named(Atspi, dialog, "Shutdown", Atspi.Role.PUSH_BUTTON)
        if shutdown.get_state_set().contains(Atspi.StateType.SHOWING):
            found.append("Shutdown shows while Initial Master covers it")
        watch_replay.press(Atspi, dialog, "Initial Master")
        wait_for("Node ID never enabled", enabled(Atspi, dialog, "Node ID", Atspi.Role.COMBO_BOX))
        set_text(Atspi, dialog, "Node ID", "3")
        watch_replay.press(Atspi, dialog, "Add Node")
        wait_for("PDO Write never enabled", enabled(Atspi, dialog, "PDO Write", Atspi.Role.PUSH_BUTTON))
        if not wait_for("no line of node 3's TPDO (183) in the PDO list",
                        lambda: any(line.startswith("183") for line in watch_replay.monitor_lines(Atspi, dialog))):
            found.append("the node typed is not the node polled")
        set_text(Atspi, dialog, "Cob ID (hex)", "2G03")
        set_text(Atspi, dialog, "Len", "1")
        set_text(Atspi, dialog, "Data 1", "5A")
        watch_replay.press(Atspi, dialog, "PDO Write")
        if not wait_for("no 203#5A on the bus", lambda: " 203#5A\n" in open(trace).read()):
            found.append("the PDO written is not the one shown")
        if " 201#" in open(trace).read():
            found.append("a PDO went to the COB-ID shown before (201)")
        return found, said()


def main(program):
    with check_atspi.accessibility_session() as Atspi, tempfile.TemporaryDirectory() as folder:
        found, said = drive(Atspi, program, os.path.join(folder, "slot0.log"))
        for line in found:
            print(f"hands: {line}", file=sys.stderr)
        for line in said if found else []:
            print(f"hands: stderr: {line}", file=sys.stderr)
        print(f"hands: procdata: {'mismatches' if found else 'the text set is the text used'}")
        return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
