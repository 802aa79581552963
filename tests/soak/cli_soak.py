#!/usr/bin/env python3
"""Long run of octaview-list: many random inputs and size options, each
listing decoded back to bytes here, from the listing's documented layout alone,
and compared with the input. Usage: cli_soak.py OCTAVIEW_LIST [RUNS] [SEED]

The decoding below deliberately shares nothing with the program: it knows the
layout only as the help's "Reading a Listing" page describes it.
"""

import os
import random
import re
import subprocess
import sys
import tempfile
import time

LINE_END = b"\r\n"
INDENT = b" " * 30
HEADER = re.compile(rb"^ {30}File Name : (.*) Size : (\d+) of (\d+) Bytes$", re.DOTALL)
SECOND_LINE = INDENT + b"Listed by Octaview File Reader, freeware from Tavrix"
PER_SEGMENT = 50
CELL = 3
CONTROL_NAMES = (
    "NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI "
    "DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US"
).split()
# The two rulers, the rule under them: columns 1 to 50 of a segment.
LOWER_RULER = b"     " + b"".join(b"%d  " % (c % 10) for c in range(1, PER_SEGMENT + 1))
UPPER_RULER = (b"     " + b"".join(
    (b"%d  " % (c // 10)) if c % 10 == 0 else b"   " for c in range(1, PER_SEGMENT + 1))).rstrip()
RULE = b"-" * (5 + CELL * PER_SEGMENT)
MAX_INPUT = 70 * 1024
# Lengths where a segment, 1k or 8k ends.
EDGES = [0, 1, 2, 49, 50, 51, 99, 100, 101, 1023, 1024, 1025, 8191, 8192, 8193, MAX_INPUT]


class Mismatch(Exception):
    pass


def cells(row, tag, count):
    prefix = tag + b"| "
    if not row.startswith(prefix):
        raise Mismatch("row does not start with %r: %r" % (prefix, row[:20]))
    body = row[len(prefix):]
    if len(body) != CELL * count:
        raise Mismatch("%s row holds %d characters for %d bytes" % (tag.decode(), len(body), count))
    return [body[i:i + CELL] for i in range(0, len(body), CELL)]


def number(cell, base, tag):
    text = cell.rstrip(b" ")
    digits = b"0123456789" if base == 10 else b"0123456789ABCDEF"
    if not text or any(ch not in digits for ch in text) or (len(text) > 1 and text[0:1] == b"0"):
        raise Mismatch("%s cell %r is not a number" % (tag, cell))
    value = int(text, base)
    if value > 255:
        raise Mismatch("%s cell %r is beyond a byte" % (tag, cell))
    return value


def raw_byte(cell):
    if cell[1:] == b"  " and cell[0] >= 32:
        return cell[0]
    name = cell.rstrip(b" ").decode("ascii", "replace")
    if name in CONTROL_NAMES and cell == name.encode().ljust(CELL):
        return CONTROL_NAMES.index(name)
    raise Mismatch("RAW cell %r is neither a byte nor a control name" % cell)


def decode(listing):
    """(name, N, TOTAL, bytes) read back from a listing."""
    if not listing.endswith(LINE_END):
        raise Mismatch("the listing does not end in CR LF")
    lines = listing[:-len(LINE_END)].split(LINE_END)
    for i, line in enumerate(lines):
        if b"\r" in line or b"\n" in line:
            raise Mismatch("line %d holds a lone CR or LF" % (i + 1))
    head = HEADER.match(lines[0])
    if not head:
        raise Mismatch("header line 1 is %r" % lines[0][:120])
    name, listed, total = head.group(1), int(head.group(2)), int(head.group(3))
    if len(lines) < 2 or lines[1] != SECOND_LINE:
        raise Mismatch("header line 2 is %r" % (lines[1:2],))
    segments = -(-listed // PER_SEGMENT)
    if len(lines) != 2 + 7 * segments:
        raise Mismatch("%d lines for %d segments" % (len(lines), segments))
    data = bytearray()
    for s in range(segments):
        upper, lower, rule, raw, asc, hexa, blank = lines[2 + 7 * s:9 + 7 * s]
        if (upper, lower, rule, blank) != (UPPER_RULER, LOWER_RULER, RULE, b""):
            raise Mismatch("segment %d: rulers, rule or blank line differ" % (s + 1))
        count = min(PER_SEGMENT, listed - PER_SEGMENT * s)
        by_raw = [raw_byte(c) for c in cells(raw, b"RAW", count)]
        by_asc = [number(c, 10, "ASC") for c in cells(asc, b"ASC", count)]
        by_hex = [number(c, 16, "HEX") for c in cells(hexa, b"HEX", count)]
        if not by_asc == by_hex == by_raw:
            raise Mismatch("segment %d: RAW, ASC and HEX rows disagree" % (s + 1))
        data += bytes(by_asc)
    return name, listed, total, bytes(data)


def random_input(rng):
    size = rng.choice(EDGES) if rng.random() < 0.2 else rng.randint(0, MAX_INPUT)
    kind = rng.random()
    if kind < 0.4:
        return rng.randbytes(size)
    # Text: lines of printable ASCII, some UTF-8, ended by LF or CR LF.
    alphabet = "abcdefghij klmnopqrstuvwxyz ABCDEF 0123456789 .,;:!?-\t\u00e9\u00fc\u20ac"
    ending = rng.choice(["\n", "\r\n"])
    text = []
    length = 0
    while length < size:
        line = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 90))) + ending
        text.append(line)
        length += len(line.encode())
    return "".join(text).encode()[:size]


def random_size(rng):
    """(option words, byte count or None for the whole input)."""
    units = {"": 1, "k": 1024, "K": 1024, "m": 1 << 20, "M": 1 << 20, "g": 1 << 30, "G": 1 << 30}
    pick = rng.random()
    if pick < 0.1:
        return [], 1024  # the default
    if pick < 0.25:
        spelled, count = rng.choice([("1k", 1024), ("8k", 8192), ("all", None)])
    elif pick < 0.5:
        count = rng.choice([rng.randint(1, 100), rng.randint(1, 90000)])
        spelled = str(count)
    elif pick < 0.75:
        count = rng.choice([rng.randint(1, 255), rng.randint(1, 90000)])
        digits = "%x" % count
        digits = "".join(ch.upper() if rng.random() < 0.5 else ch for ch in digits)
        spelled = rng.choice(["$", "0x", "x"]) + digits
    else:
        unit = rng.choice(list(units))
        base = rng.randint(1, 80) if units[unit] < (1 << 20) else 1
        count = base * units[unit]
        spelled = (rng.choice(["%d", "$%X", "0x%x"]) % base) + unit
    form = rng.randrange(3)
    words = [["-s", spelled], ["--size", spelled], ["--size=" + spelled]][form]
    return words, count


def run_once(lister, folder, rng, index):
    data = random_input(rng)
    words, count = random_size(rng)
    # Names with a blank or a byte that is not UTF-8, as any path may be.
    name = rng.choice([b"in%d.bin" % index, b"in put %d.txt" % index, b"in\xff%d" % index])
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    from_stdin = rng.random() < 0.1
    to_stdout = rng.random() < 0.2
    listing_path = os.path.join(folder, b"out%d.lst" % index)
    argv = [lister] + [os.fsencode(w) for w in words] + [b"-" if from_stdin else name, b"-" if to_stdout else listing_path]
    stdin = open(path, "rb") if from_stdin else subprocess.DEVNULL
    try:
        done = subprocess.run(argv, cwd=folder, stdin=stdin, capture_output=True, timeout=60)
    finally:
        if from_stdin:
            stdin.close()
    what = "run %d: %s over %d bytes" % (index, b" ".join(argv[1:]).decode("utf-8", "replace"), len(data))
    if done.returncode != 0 or done.stderr:
        raise Mismatch("%s: exit %d, %r" % (what, done.returncode, done.stderr[:200]))
    if to_stdout:
        listing = done.stdout
    else:
        if done.stdout:
            raise Mismatch("%s: wrote to standard output" % what)
        with open(listing_path, "rb") as f:
            listing = f.read()
    try:
        shown, listed, total, decoded = decode(listing)
    except Mismatch as e:
        raise Mismatch("%s: %s" % (what, e))
    expected = data if count is None else data[:count]
    want_name = b"(standard input)" if from_stdin else name
    if (shown, listed, total) != (want_name, len(expected), len(data)):
        raise Mismatch("%s: header says %r, %d of %d" % (what, shown, listed, total))
    if decoded != expected:
        at = next((i for i, (a, b) in enumerate(zip(decoded, expected)) if a != b),
                  min(len(decoded), len(expected)))
        raise Mismatch("%s: the listed bytes differ from the input at byte %d" % (what, at))
    os.remove(path)
    if not to_stdout:
        os.remove(listing_path)
    left = os.listdir(folder)
    if left:
        raise Mismatch("%s: left behind %r" % (what, left[:5]))
    return len(data), len(expected)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: cli_soak.py OCTAVIEW_LIST [RUNS] [SEED]")
    lister = os.fsencode(os.path.abspath(sys.argv[1]))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else random.randrange(1 << 31)
    rng = random.Random(seed)
    print("cli soak: %d runs, seed %d (again: %s %s %d %d)" % (
        runs, seed, sys.argv[0], sys.argv[1], runs, seed), flush=True)
    start = time.monotonic()
    read = listed = 0
    with tempfile.TemporaryDirectory(prefix="octaview-soak.") as folder:
        folder = os.fsencode(folder)
        for index in range(runs):
            try:
                a, b = run_once(lister, folder, rng, index)
            except (Mismatch, subprocess.TimeoutExpired) as e:
                print("cli soak FAILED: %s" % e, flush=True)
                return 1
            read += a
            listed += b
    print("cli soak: %d runs passed, %d input bytes, %d listed and decoded back, %.1f s" % (
        runs, read, listed, time.monotonic() - start), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
