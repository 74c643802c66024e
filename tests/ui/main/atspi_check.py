"""What a screen reader hears of Tallomo, read through the AT-SPI bus.

Run by atspi_test.sh beside a running Tallomo: opens the picks window and the
Drivers and Schedule dialogs through their buttons' actions, as an assistive
tool would, and checks that each control the keyboard reaches is spoken by a
name of its own, that the pick lists are labelled by their places, and that
the dialogs report the dialog role. Exits 1 naming every fault."""

import sys
import threading
import time

import pyatspi

faults = []


def wait_for(what, find, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit("no %s within %d s" % (what, seconds))


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Tallomo":
            return app
    return None


def window(app, title):
    def find():
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top.name == title and \
                    top.getState().contains(pyatspi.STATE_SHOWING):
                return top
        return None
    return wait_for("window " + title, find)


def main_window_of(app):
    def find():
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top.getRole() == pyatspi.ROLE_FRAME and \
                    top.getState().contains(pyatspi.STATE_SHOWING):
                return top
        return None
    return wait_for("the main window", find)


def press(root, name):
    """Presses the button through its action. A button that opens a modal
    window answers once that window closes, so the call waits on a thread of
    its own while the window is read."""
    for acc in walk(root):
        if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name == name:
            action = acc.queryAction()

            def act():
                try:
                    action.doAction(0)
                except Exception:  # the answer came too late: the window was open
                    pass
            threading.Thread(target=act, daemon=True).start()
            return
    faults.append("no button %r in %r" % (name, root.name))


def labels(acc):
    found = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                found.append(relation.getTarget(i).name)
    return found


def current_text(acc):
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def spoken(acc):
    """The label a reader says, else the control's own name when it is not
    merely the value it holds."""
    said = [name for name in labels(acc) if name.strip()]
    if said:
        return said[0]
    name = acc.name.strip()
    if acc.getRole() == pyatspi.ROLE_COMBO_BOX:
        return ""  # a list's own name is its value
    if name and name == (current_text(acc) or "").strip():
        return ""
    return name


def check_controls(dialog):
    for acc in walk(dialog):
        states = acc.getState()
        if acc is dialog or not states.contains(pyatspi.STATE_FOCUSABLE) or \
                not states.contains(pyatspi.STATE_SHOWING):
            continue
        if acc.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL,
                             pyatspi.ROLE_MENU_ITEM):
            continue  # the entries of a list, spoken by their own text
        if not spoken(acc):
            faults.append("%s: a %s without a name" % (dialog.name, acc.getRoleName()))


def named(dialog, role, name):
    return [acc for acc in walk(dialog) if acc.getRole() == role and spoken(acc) == name]


def main():
    app = wait_for("Tallomo on the bus", application)
    main_window = main_window_of(app)

    press(main_window, "Picks")
    picks = window(app, "Member Predictions")
    if picks.getRole() != pyatspi.ROLE_DIALOG:
        faults.append("Member Predictions: role %s" % picks.getRoleName())
    check_controls(picks)
    for role, name in ((pyatspi.ROLE_COMBO_BOX, "1st"),
                       (pyatspi.ROLE_COMBO_BOX, "Half Way Leader"),
                       (pyatspi.ROLE_COMBO_BOX, "Race Lap Leader"),
                       (pyatspi.ROLE_COMBO_BOX, "Member"),
                       (pyatspi.ROLE_COMBO_BOX, "Race"),
                       (pyatspi.ROLE_TEXT, "Ave. Winning Speed"),
                       (pyatspi.ROLE_TEXT, "Cars In Lead Lap"),
                       (pyatspi.ROLE_PUSH_BUTTON, "Previous member"),
                       (pyatspi.ROLE_PUSH_BUTTON, "Next member")):
        if len(named(picks, role, name)) != 1:
            faults.append("Member Predictions: no one %s spoken as %r" % (role, name))
    press(picks, "Cancel")

    for button, title in (("Drivers", "Stock Car Drivers"), ("Schedule", "Schedule")):
        press(main_window, button)
        dialog = window(app, title)
        if dialog.getRole() != pyatspi.ROLE_DIALOG:
            faults.append("%s: role %s, not a dialog" % (title, dialog.getRoleName()))
        check_controls(dialog)
        press(dialog, "Cancel")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
