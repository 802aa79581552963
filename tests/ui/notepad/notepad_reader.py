#!/usr/bin/python3
"""The Notepad's text as a screen reader reads it over the accessibility bus
(AT-SPI): the whole text, the text at, before and after the end for each
kind of boundary, the caret, the boxes of characters, and the events heard
while keys are typed. Prints what it read (a dump) and exits 1 on the
first thing that is not as expected; a query that never answers fails
after the bus's own time-out rather than hanging the run.

  notepad_reader.py TITLE EXPECTED_TEXT_FILE
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, __import__("os").path.join(__import__("os").path.dirname(__file__), "../../support"))
import atspi  # noqa: E402

failures = []


def check(what, got, want):
    mark = "ok  " if got == want else "FAIL"
    print(f"{mark} {what}: {got!r}" + ("" if got == want else f" (expected {want!r})"))
    if got != want:
        failures.append(what)


def timed(what, call):
    start = time.monotonic()
    result = call()
    print(f"     {what} answered in {1000 * (time.monotonic() - start):.1f} ms")
    return result


def main(title, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read()
    view = atspi.control(title, "Listing text", "text")
    text = view.queryText()
    count = timed("characterCount", lambda: text.characterCount)
    check("characterCount (code points)", count, len(expected))
    check("getText(0, -1), the whole text", timed("getText(0, -1)", lambda: text.getText(0, -1)), expected)

    # At the end of the text: the word, line, sentence and character there,
    # and before and after it.
    words = expected.split()
    last = words[-1]
    for name, kind in (("WORD_START", pyatspi.TEXT_BOUNDARY_WORD_START),
                       ("WORD_END", pyatspi.TEXT_BOUNDARY_WORD_END),
                       ("SENTENCE_START", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
                       ("LINE_START", pyatspi.TEXT_BOUNDARY_LINE_START),
                       ("CHAR", pyatspi.TEXT_BOUNDARY_CHAR)):
        got = timed(f"getTextAtOffset({count}, {name})", lambda: text.getTextAtOffset(count, kind))
        print(f"     at {count} {name}: {tuple(got)!r}")
        before = text.getTextBeforeOffset(count, kind)
        after = text.getTextAfterOffset(count, kind)
        print(f"     before {count} {name}: {tuple(before)!r}; after: {tuple(after)!r}")
        if kind == pyatspi.TEXT_BOUNDARY_WORD_START:
            check("the word at the end", got[0], last)
            check("its offsets", (got[1], got[2]), (count - len(last), count))
        if kind == pyatspi.TEXT_BOUNDARY_LINE_START:
            check("the line at the end", got[0], expected.split("\n")[-1])
        if kind == pyatspi.TEXT_BOUNDARY_CHAR:
            check("no character after the end", after[0], "")

    text.setCaretOffset(count)
    check("the caret at the end", text.caretOffset, count)
    x, y, w, h = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    print(f"     character 0 at ({x}, {y}) {w}x{h}")
    check("character 0 has a box", w > 0 and h > 0, True)
    check("the character under its box", text.getOffsetAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS), 0)
    text.setSelection(0, 0, 4) if text.getNSelections() else text.addSelection(0, 4)
    check("one selection", text.getNSelections(), 1)
    check("its range", tuple(text.getSelection(0)), (0, 4))
    text.setCaretOffset(count)

    # Events while typing: "ab" at the end, then Backspace.
    heard = []

    def listen(event):
        if event.source is None or event.source.name != "Listing text":
            return
        kind = event.type
        if kind.startswith("object:text-changed"):
            heard.append((str(kind), event.detail1, event.detail2, event.any_data))
        elif kind.startswith("object:text-caret-moved"):
            heard.append((str(kind), event.detail1))

    pyatspi.Registry.registerEventListener(listen, "object:text-changed:insert", "object:text-changed:delete",
                                           "object:text-caret-moved")
    GLib.timeout_add(800, lambda: subprocess.call(["xdotool", "type", "--delay", "50", "ab"]) and False)
    GLib.timeout_add(1800, lambda: subprocess.call(["xdotool", "key", "BackSpace"]) and False)
    GLib.timeout_add(4000, lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    for event in heard:
        print(f"     heard {event!r}")
    changes = [e for e in heard if e[0].startswith("object:text-changed")]
    check("text-changed events", [(e[0], e[1], e[2], e[3]) for e in changes],
          [("object:text-changed:insert", count, 1, "a"), ("object:text-changed:insert", count + 1, 1, "b"),
           ("object:text-changed:delete", count + 1, 1, "b")])
    check("the caret heard last", [e[1] for e in heard if e[0].startswith("object:text-caret")][-1:], [count + 1])
    check("the text after typing", text.getText(0, -1), expected + "a")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
