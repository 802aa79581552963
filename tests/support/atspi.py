#!/usr/bin/python3
"""Reads and drives a running program through the accessibility bus (AT-SPI),
as a screen reader or a voice-control tool does. It works whatever the display
protocol: the end-to-end run under Wayland, where no tool can send a client
key events, drives the real window this way.

The program is the application named by OV_ATSPI_APP (default "octaview");
a window is found by its whole title, a control in it by its accessible name
(and role, where names repeat).

  atspi.py showing TITLE                exit 0 when a window so titled shows
  atspi.py wait TITLE                   waits until one does (exit 1: never)
  atspi.py wait-gone TITLE              waits until none does
  atspi.py set-text TITLE NAME TEXT     sets the text of the field NAME
  atspi.py press TITLE NAME [ROLE]      the press action of the control NAME
  atspi.py name-of TITLE DESCRIPTION    the name of the control so described (a
                                        status label's name is the text it shows)
  atspi.py dump [TITLE...]              roles, names, states and actions
"""
import os
import subprocess
import sys
import time

import pyatspi

APP = os.environ.get("OV_ATSPI_APP", "octaview")
# As generous as the X session's waits: a loaded machine is slow to show.
WAIT_SECONDS = 60


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == APP:
                yield app
        except Exception:  # an application leaving the bus meanwhile
            continue


def window(title):
    for app in applications():
        for i in range(app.childCount):
            try:
                w = app.getChildAtIndex(i)
                if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_SHOWING):
                    return w
            except Exception:
                continue
    return None


def wait_for(predicate):
    end = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < end:
        found = predicate()
        if found:
            return found
        time.sleep(0.1)
    return None


# Controls are not looked for inside these: a file dialog's list of a large
# folder would take seconds to walk over the bus at every look.
CONTAINERS_OF_ITEMS = {"list", "table", "tree", "tree table", "list box"}


def find(root, matches):
    todo = [root]
    while todo:
        a = todo.pop(0)
        try:
            if a is not root and matches(a):
                return a
            if a.getRoleName() in CONTAINERS_OF_ITEMS:
                continue
            todo.extend(a.getChildAtIndex(i) for i in range(a.childCount))
        except Exception:  # a control that went away meanwhile
            continue
    return None


def control(title, name, role=None):
    w = wait_for(lambda: window(title))
    if w is None:
        sys.exit(f"no window titled {title!r}")

    def matches(a):
        return a is not None and a.name == name and (role is None or a.getRoleName() == role)

    found = wait_for(lambda: find(w, matches))
    if found is None:
        sys.exit(f"no control named {name!r} in {title!r}")
    return found


def name_of(title, description):
    w = wait_for(lambda: window(title))
    if w is None:
        sys.exit(f"no window titled {title!r}")
    found = wait_for(lambda: find(w, lambda a: a is not None and a.description == description))
    if found is None:
        sys.exit(f"no control described {description!r} in {title!r}")
    return found.name


def press(title, name, role=None):
    target = control(title, name, role)
    actions = target.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i).lower() == "press":
            actions.doAction(i)
            return
    sys.exit(f"{name!r} in {title!r} has no press action")


STATES = ((pyatspi.STATE_EDITABLE, "editable"), (pyatspi.STATE_READ_ONLY, "read-only"),
          (pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_ENABLED, "enabled"))


def dump(a, depth=0, out=sys.stdout):
    try:
        states = a.getState()
        words = [word for state, word in STATES if states.contains(state)]
        try:
            act = a.queryAction()
            actions = [act.getName(i) for i in range(act.nActions)]
        except NotImplementedError:
            actions = []
        try:
            value = a.queryText().getText(0, -1) if a.getRoleName() == "text" else ""
        except NotImplementedError:
            value = ""
        line = f"{'  ' * depth}[{a.getRoleName()}] {a.name!r}"
        if value:
            line += f" text={value!r}"
        if words:
            line += " {" + ", ".join(words) + "}"
        if actions:
            line += " actions=" + ",".join(actions)
        print(line, file=out)
        for i in range(a.childCount):
            dump(a.getChildAtIndex(i), depth + 1, out)
    except Exception as e:  # a control that went away while being read
        print(f"{'  ' * depth}(gone: {e})", file=out)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "showing" and len(args) == 1:
        return 0 if window(args[0]) else 1
    if command == "wait" and len(args) == 1:
        return 0 if wait_for(lambda: window(args[0])) else 1
    if command == "wait-gone" and len(args) == 1:
        return 0 if wait_for(lambda: window(args[0]) is None) else 1
    if command == "set-text" and len(args) == 3:
        control(args[0], args[1], "text").queryEditableText().setTextContents(args[2])
        return 0
    if command == "press" and len(args) in (2, 3):
        # A press that opens a modal dialog may hold the answer back until
        # that dialog closes: the press goes out from a helper process, which
        # is left to end by itself once it has had a moment.
        helper = subprocess.Popen([sys.executable, argv[0], "press-and-wait"] + args)
        try:
            return helper.wait(timeout=3)
        except subprocess.TimeoutExpired:
            return 0
    if command == "press-and-wait" and len(args) in (2, 3):
        press(*args)
        return 0
    if command == "name-of" and len(args) == 2:
        print(name_of(*args))
        return 0
    if command == "dump":
        for app in applications():
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if not args or w.name in args:
                    dump(w)
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
