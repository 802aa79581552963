#!/usr/bin/env python3
"""Long run of octaview-list: many random inputs, offsets, sizes and
encodings, from files and from standard input (finite or endless), each
listing decoded back to bytes here, from the listing's documented layout
alone, and compared with the input.
Usage: cli_soak.py OCTAVIEW_LIST [RUNS] [SEED]

The decoding below deliberately shares nothing with the program: it knows the
layout only as the help's "Reading a Listing" page describes it, and reads a
UTF-8 listing as an editor shows it, cell by cell in display columns. Its
Windows-1252 table is written out by hand here.
"""

import functools
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata

LINE_END = b"\r\n"
INDENT = b" " * 30
HEADER = re.compile(rb"^ {30}File Name : (.*) Size : (\d+) of (at least )?(\d+) Bytes( from byte (\d+))?$", re.DOTALL)
SECOND_LINE = INDENT + b"Listed by Octaview File Reader, freeware from Tavrix"
PER_SEGMENT = 50
CELL = 3
CONTROL_NAMES = (
    "NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI "
    "DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US"
).split()
# Windows-1252 bytes 0x80-0x9F; None where the code page has no character.
# From 0xA0 on, the byte is the character's code point.
HIGH_1252 = [
    "€", None, "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", None, "Ž", None,
    None, "‘", "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", None, "ž", "Ÿ",
]
# In a UTF-8 listing, the bytes whose character is missing or invisible are
# named, like the control codes.
UTF8_NAMES = {0x7F: "DEL", 0x81: "HOP", 0x8D: "RI", 0x8F: "SS3", 0x90: "DCS", 0x9D: "OSC", 0xAD: "SHY"}
ENCODINGS = {  # option words -> the listing's encoding
    (): "utf-8", ("--encoding", "utf-8"): "utf-8", ("--encoding=UTF-8",): "utf-8",
    ("--encoding", "windows-1252"): "windows-1252", ("--encoding=Windows-1252",): "windows-1252",
}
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


def char_of_1252(byte):
    """The Windows-1252 character of a byte, None where there is none."""
    return HIGH_1252[byte - 0x80] if 0x80 <= byte < 0xA0 else chr(byte)


BYTE_OF_CHAR = {char_of_1252(b): b for b in range(0x20, 0x100)
                if char_of_1252(b) is not None and b not in UTF8_NAMES}
BYTE_OF_NAME = dict({name: b for b, name in enumerate(CONTROL_NAMES)},
                    **{name: b for b, name in UTF8_NAMES.items()})


@functools.lru_cache(maxsize=None)
def columns(ch):
    """Display columns an editor gives a character."""
    if unicodedata.combining(ch) or unicodedata.category(ch) in ("Cc", "Cf", "Mn", "Me"):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def raw_cells(body, count, encoding):
    """The RAW row's cells, each CELL display columns wide."""
    if encoding == "windows-1252":
        if len(body) != CELL * count:
            raise Mismatch("RAW row holds %d bytes for %d bytes" % (len(body), count))
        return [body[i:i + CELL] for i in range(0, len(body), CELL)]
    text = body.decode("utf-8")
    cells, cell, width = [], "", 0
    for ch in text:
        cell += ch
        width += columns(ch)
        if width > CELL:
            raise Mismatch("RAW cell %r is wider than %d columns" % (cell, CELL))
        if width == CELL:
            cells.append(cell)
            cell, width = "", 0
    if cell or len(cells) != count:
        raise Mismatch("RAW row holds %d cells and %r for %d bytes" % (len(cells), cell, count))
    return cells


def raw_byte(cell, encoding):
    if encoding == "windows-1252":
        if cell[1:] == b"  " and cell[0] >= 32:
            return cell[0]
        name = cell.rstrip(b" ").decode("ascii", "replace")
        if name in CONTROL_NAMES and cell == name.encode().ljust(CELL):
            return CONTROL_NAMES.index(name)
    else:
        if len(cell) == CELL and cell[1:] == "  " and cell[0] in BYTE_OF_CHAR:
            return BYTE_OF_CHAR[cell[0]]
        name = cell.rstrip(" ")
        if name in BYTE_OF_NAME and cell == name.ljust(CELL):
            return BYTE_OF_NAME[name]
    raise Mismatch("RAW cell %r is neither a byte nor a name" % (cell,))


def cells(row, tag, count):
    prefix = tag + b"| "
    if not row.startswith(prefix):
        raise Mismatch("row does not start with %r: %r" % (prefix, row[:20]))
    body = row[len(prefix):]
    if len(body) != CELL * count:
        raise Mismatch("%s row holds %d characters for %d bytes" % (tag.decode(), len(body), count))
    return [body[i:i + CELL] for i in range(0, len(body), CELL)]


# What an ASC or HEX cell may hold: a byte's value in decimal or upper-case
# hexadecimal, without leading zeros, padded with blanks to the cell.
NUMBER_CELLS = {
    10: {str(v).encode().ljust(CELL): v for v in range(256)},
    16: {("%X" % v).encode().ljust(CELL): v for v in range(256)},
}


def number(cell, base, tag):
    value = NUMBER_CELLS[base].get(cell)
    if value is None:
        raise Mismatch("%s cell %r is not the number of a byte" % (tag, cell))
    return value


def decode(listing, encoding):
    """(name, N, "at least " or "", TOTAL, first byte, bytes) read back from a listing."""
    if not listing.endswith(LINE_END):
        raise Mismatch("the listing does not end in CR LF")
    if encoding == "utf-8":
        try:
            listing.decode("utf-8")
        except UnicodeDecodeError as e:
            raise Mismatch("a UTF-8 listing that is not UTF-8: %s" % e)
    lines = listing[:-len(LINE_END)].split(LINE_END)
    for i, line in enumerate(lines):
        if b"\r" in line or b"\n" in line:
            raise Mismatch("line %d holds a lone CR or LF" % (i + 1))
    head = HEADER.match(lines[0])
    if not head:
        raise Mismatch("header line 1 is %r" % lines[0][:120])
    name, listed, at_least, total = head.group(1), int(head.group(2)), head.group(3) or b"", int(head.group(4))
    first = int(head.group(6)) if head.group(6) else 1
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
        if not raw.startswith(b"RAW| "):
            raise Mismatch("segment %d: no RAW row: %r" % (s + 1, raw[:20]))
        by_raw = [raw_byte(c, encoding) for c in raw_cells(raw[5:], count, encoding)]
        by_asc = [number(c, 10, "ASC") for c in cells(asc, b"ASC", count)]
        by_hex = [number(c, 16, "HEX") for c in cells(hexa, b"HEX", count)]
        if not by_asc == by_hex == by_raw:
            raise Mismatch("segment %d: RAW, ASC and HEX rows disagree" % (s + 1))
        data += bytes(by_asc)
    return name, listed, at_least.decode(), total, first, bytes(data)


def shown_name(name, encoding):
    """The header's name: as it is in Windows-1252; in UTF-8, valid UTF-8 kept and
    each stray byte as its Windows-1252 character (U+FFFD where it has none or
    it is invisible)."""
    if encoding == "windows-1252":
        return name
    out, i = "", 0
    while i < len(name):
        for length in (4, 3, 2, 1):
            try:
                out += name[i:i + length].decode("utf-8")
                i += length
                break
            except UnicodeDecodeError:
                continue
        else:
            ch = char_of_1252(name[i])
            out += "\ufffd" if ch is None or name[i] in (0x00, 0xAD) else ch
            i += 1
    return out.encode("utf-8")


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
        line = "".join(rng.choices(alphabet, k=rng.randint(0, 90))) + ending
        text.append(line)
        length += len(line.encode())
    return "".join(text).encode()[:size]


def random_count(rng, low, high):
    """(spelling, count) in the grammar of sizes and offsets."""
    units = {"": 1, "k": 1024, "K": 1024, "m": 1 << 20, "M": 1 << 20, "g": 1 << 30, "G": 1 << 30}
    pick = rng.random()
    if pick < 0.4:
        count = rng.choice([rng.randint(low, 100), rng.randint(low, high)])
        return str(count), count
    if pick < 0.7:
        count = rng.choice([rng.randint(low, 255), rng.randint(low, high)])
        digits = "%x" % count
        digits = "".join(ch.upper() if rng.random() < 0.5 else ch for ch in digits)
        return rng.choice(["$", "0x", "x"]) + digits, count
    unit = rng.choice(list(units))
    base = rng.randint(max(low, 1), 80) if units[unit] < (1 << 20) else 1
    return (rng.choice(["%d", "$%X", "0x%x"]) % base) + unit, base * units[unit]


def random_size(rng):
    """(option words, byte count or None for the whole input)."""
    pick = rng.random()
    if pick < 0.1:
        return [], 1024  # the default
    if pick < 0.25:
        spelled, count = rng.choice([("1k", 1024), ("8k", 8192), ("all", None), ("ALL", None), ("All", None)])
    else:
        spelled, count = random_count(rng, 1, 90000)
    form = rng.randrange(3)
    return [["-s", spelled], ["--size", spelled], ["--size=" + spelled]][form], count


def random_skip(rng, length):
    """(option words, offset): none, around the input's end, or anywhere."""
    pick = rng.random()
    if pick < 0.6:
        return [], 0
    if pick < 0.75:
        offset = max(0, length + rng.randint(-60, 60))
        spelled = str(offset)
    else:
        spelled, offset = random_count(rng, 0, MAX_INPUT + 100)
    form = rng.randrange(3)
    return [["-j", spelled], ["--skip", spelled], ["--skip=" + spelled]][form], offset


def endless(data):
    """An endless stream: the input over and over (or "y\\n" for an empty one)."""
    return data or b"y\n"


def feed(pipe, data, for_ever):
    """Writes `data` (again and again, for ever) and ends the stream; the reader
    may go first once it has what it needs."""
    try:
        pipe.write(data)
        while for_ever:
            pipe.write(data)
    except (BrokenPipeError, ValueError, OSError):
        pass
    finally:
        try:
            pipe.close()
        except OSError:
            pass


def run_once(lister, folder, rng, index):
    data = random_input(rng)
    size_words, count = random_size(rng)
    skip_words, skip = random_skip(rng, len(data))
    encoding_words = rng.choice(list(ENCODINGS))
    encoding = ENCODINGS[encoding_words]
    # Names with a blank, UTF-8, or a byte that is not UTF-8, as any path may be.
    name = rng.choice([b"in%d.bin" % index, b"in put %d.txt" % index, b"in\xff%d" % index,
                       b"caf\xc3\xa9%d" % index, b"in\x81%d" % index, b"\x80x%d" % index])
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    # Standard input: a redirected file, a pipe that ends, or one that never
    # does (only with a size, and a small one: all would read for ever, and
    # 1g would make a listing of 20 GiB).
    source = rng.choices(["file", "stdin-file", "stdin-pipe", "stdin-endless"], [60, 10, 15, 15])[0]
    if source == "stdin-endless" and (count is None or skip + count > 4 * MAX_INPUT):
        source = "stdin-pipe"
    to_stdout = rng.random() < 0.2
    listing_path = os.path.join(folder, b"out%d.lst" % index)
    words = [os.fsencode(w) for w in skip_words + size_words + list(encoding_words)]
    argv = [lister] + words + [b"-" if source != "file" else name, b"-" if to_stdout else listing_path]
    what = "run %d: %s over %d bytes from %s" % (
        index, b" ".join(argv[1:]).decode("utf-8", "replace"), len(data), source)
    stdin = open(path, "rb") if source == "stdin-file" else subprocess.DEVNULL
    if source in ("stdin-pipe", "stdin-endless"):
        stdin = subprocess.PIPE
    try:
        proc = subprocess.Popen(argv, cwd=folder, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        feeder = None
        # The feeder alone writes and closes the pipe (communicate would close it).
        pipe, proc.stdin = proc.stdin, None
        if source == "stdin-pipe":
            feeder = threading.Thread(target=feed, args=(pipe, data, False))
        elif source == "stdin-endless":
            feeder = threading.Thread(target=feed, args=(pipe, endless(data), True))
        if feeder:
            feeder.start()
        try:
            out, err = proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            raise Mismatch("%s: still running after 60 s" % what)
        if feeder:
            feeder.join()
    finally:
        if source == "stdin-file":
            stdin.close()
    if proc.returncode != 0 or err:
        raise Mismatch("%s: exit %d, %r" % (what, proc.returncode, err[:200]))
    if to_stdout:
        listing = out
    else:
        if out:
            raise Mismatch("%s: wrote to standard output" % what)
        with open(listing_path, "rb") as f:
            listing = f.read()
    try:
        shown, listed, at_least, total, first, decoded = decode(listing, encoding)
    except Mismatch as e:
        raise Mismatch("%s: %s" % (what, e))

    # What the listing must say. A file and standard input read to its end
    # give the exact total; standard input with a size is read only as far
    # as skip + size, and says "at least" that when it had not ended.
    if source == "stdin-endless":
        stream = endless(data) * (-(-(skip + count) // len(endless(data))))
    else:
        stream = data
    if source != "file" and count is not None and len(stream) >= skip + count:
        want_total, want_at_least = skip + count, "at least "
    else:
        want_total, want_at_least = len(stream), ""
    skipped = min(skip, want_total)
    expected = stream[skipped:] if count is None else stream[skipped:skipped + count]
    want_name = b"(standard input)" if source != "file" else shown_name(name, encoding)
    if (shown, listed, at_least, total, first) != (want_name, len(expected), want_at_least, want_total, skipped + 1):
        raise Mismatch("%s: header says %r, %d of %s%d from byte %d" % (what, shown, listed, at_least, total, first))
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
    return source, len(expected)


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
    listed = 0
    sources = {}
    with tempfile.TemporaryDirectory(prefix="octaview-soak.") as folder:
        folder = os.fsencode(folder)
        for index in range(runs):
            try:
                source, n = run_once(lister, folder, rng, index)
            except Mismatch as e:
                print("cli soak FAILED: %s" % e, flush=True)
                return 1
            listed += n
            sources[source] = sources.get(source, 0) + 1
    print("cli soak: %d runs passed (%s), %d bytes listed and decoded back, %.1f s" % (
        runs, ", ".join("%d %s" % (n, s) for s, n in sorted(sources.items())), listed,
        time.monotonic() - start), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
