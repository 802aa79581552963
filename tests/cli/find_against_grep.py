#!/usr/bin/env python3
"""octaview-list --find against grep -obUaP and python's re on random files.

Each run lists the matches of a random pattern in a random file (a small
alphabet, so that matches are many, overlap and cross segments), with a
random --skip and --size now and then, and checks:
  - the exit status is grep's (0 found, 1 not);
  - the header's count and first byte are those grep and python report;
  - the bytes marked ^^ in the FND rows are exactly those of the matches,
    and the segments listed are exactly those that hold one;
  - each listed segment's HEX row holds the file's bytes.
grep -o reports non-overlapping matches, each found from the end of the
one before; python's re.finditer does the same, and both must agree.

Usage: find_against_grep.py OCTAVIEW_LIST [RUNS] [SEED]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else random.randrange(1 << 30)
print(f"seed {SEED} ({RUNS} runs)")
rng = random.Random(SEED)

# Bytes of the files; patterns avoid LF, since grep matches line by line.
ALPHABETS = [b"AB", b"\x00\xff", b"aab\n", b"\xe9\x80A\x00", bytes(range(256))]


def pattern_texts(pattern):
    """The forms PATTERN takes for these bytes, as Find Bytes reads them."""
    hexes = ["%02X" % b for b in pattern]
    forms = [" ".join(hexes), "".join(hexes).lower(), "$" + "".join(hexes), "0x" + "".join(hexes)]
    # As characters, in quotes: each byte as its Windows-1252 character,
    # where that character is one (0x81, 0x8D, 0x8F, 0x90, 0x9D are not).
    if all(b >= 0x20 and b not in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D) for b in pattern):
        forms.append('"' + pattern.decode("cp1252") + '"')
    return forms


def grep_offsets(pattern, data, work):
    path = os.path.join(work, "part.bin")
    with open(path, "wb") as f:
        f.write(data)
    expr = "".join("\\x%02x" % b for b in pattern)
    r = subprocess.run(["grep", "-obUaP", expr, path], stdout=subprocess.PIPE,
                       env=dict(os.environ, LC_ALL="C"))
    assert r.returncode in (0, 1), r
    # "OFFSET:MATCH" a line; a match holds no LF, but may hold CR or FF.
    offsets = [int(line.split(b":", 1)[0]) for line in r.stdout.split(b"\n")[:-1]]
    return r.returncode, offsets


def read_listing(text):
    """The header's count and first byte, the marked byte numbers, and each
    listed segment's first byte and HEX bytes."""
    lines = text.split("\r\n")
    m = re.fullmatch(r" {30}Matches : (\d+)(?:, the first at byte (\d+))?", lines[3])
    assert m, lines[3]
    count, first = int(m.group(1)), int(m.group(2) or 0)
    marked, segments, starts = set(), [], 0
    i = 4
    while i < len(lines) and lines[i]:
        h = re.fullmatch(r"Segment (\d+): bytes (\d+) to (\d+), (?:(\d+) match(?:es)? starts? here|a match goes on here)",
                         lines[i])
        assert h, lines[i]
        a, b = int(h.group(2)), int(h.group(3))
        starts += int(h.group(4) or 0)
        hexrow, fnd = lines[i + 6], lines[i + 7]
        assert hexrow.startswith("HEX| ") and fnd.startswith("FND| "), (hexrow, fnd)
        cells = b - a + 1
        values = bytes(int(hexrow[5 + 3 * j:8 + 3 * j], 16) for j in range(cells))
        marks = [j for j in range(cells) if fnd[5 + 3 * j:8 + 3 * j] == "^^ "]
        assert marks, "segment without a mark: " + lines[i]
        marked.update(a + j for j in marks)
        segments.append((a, values))
        assert lines[i + 8] == "", lines[i + 8]
        i += 9
    return count, first, marked, segments, starts


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for run in range(RUNS):
            alphabet = rng.choice(ALPHABETS)
            size = rng.choice([0, 1, 49, 50, 51, rng.randrange(2, 400), rng.randrange(400, 6000)])
            data = bytes(rng.choice(alphabet) for _ in range(size))
            no_lf = bytes(b for b in alphabet if b != 0x0A)
            length = rng.choice([1, 1, 2, 2, 3, 4, 7, 60])
            if data and rng.random() < 0.5:
                at = rng.randrange(len(data))
                pattern = data[at:at + length].replace(b"\n", no_lf[:1])
            else:
                pattern = bytes(rng.choice(no_lf) for _ in range(length))
            text = rng.choice(pattern_texts(pattern))
            args = [PROGRAM, "--find", text]
            skip, limit = 0, None
            if rng.random() < 0.3:
                skip = rng.randrange(0, size + 60)
                args += ["--skip", str(skip)]
            if rng.random() < 0.3:
                limit = rng.randrange(1, size + 60)
                args += ["--size", str(limit)]
            inp, out = os.path.join(work, "in.bin"), os.path.join(work, "out.txt")
            with open(inp, "wb") as f:
                f.write(data)
            r = subprocess.run(args + [inp, out], stderr=subprocess.PIPE)
            skip = min(skip, size)
            part = data[skip:skip + limit if limit else None]
            status, offsets = grep_offsets(pattern, part, work)
            py = [m.start() for m in re.finditer(re.escape(pattern), part)]
            what = f"run {run}: pattern {text!r} ({pattern.hex()}), skip {skip}, size {limit}, file {data.hex()[:200]}"
            try:
                assert offsets == py, f"grep {offsets} and python {py} disagree"
                assert r.returncode == status, f"exit {r.returncode}, grep's {status}: {r.stderr!r}"
                with open(out, "rb") as f:
                    count, first, marked, segments, starts = read_listing(f.read().decode("utf-8"))
                assert count == len(py) == starts, f"count {count}, segments' {starts}, grep's {len(py)}"
                assert first == (skip + py[0] + 1 if py else 0), f"first {first}, grep's {py[:1]}"
                expected = {skip + o + 1 + k for o in py for k in range(len(pattern))}
                assert marked == expected, f"marked {sorted(marked)[:20]}, expected {sorted(expected)[:20]}"
                for a, values in segments:
                    assert values == data[a - 1:a - 1 + len(values)], f"segment at byte {a} holds other bytes"
            except AssertionError as e:
                failures += 1
                print(f"FAIL {what}: {e}")
    print(f"{RUNS - failures} of {RUNS} runs agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
