#!/usr/bin/env python3
"""Turns a GRIDHOST_LOG file into an input for the input decoder's fuzz
target (tests/fuzz/input_decoder_fuzzer.cpp): each poll's bytes become
pieces of at most 63 bytes, each headed by a byte whose top two bits pick
the gap before it (none, the Escape timeout, past a first repeat, two
seconds) nearest to the time since the previous piece in the log.

    python3 scripts/log-to-corpus.py gridhost.log tests/fuzz/corpus/input_decoder/my_bug
"""
import sys

# The fuzz target's gaps, in nanoseconds.
GAPS = (0, 40_000_000, 300_000_000, 2_000_000_000)


def pieces(log_lines):
    previous = None
    for line in log_lines:
        fields = line.split(" ", 2)
        if len(fields) < 2 or fields[1] != "in":
            continue
        seconds, _, fraction = fields[0].partition(".")
        ns = int(seconds) * 1_000_000_000 + int(fraction.ljust(9, "0")[:9])
        data = bytes.fromhex(fields[2]) if len(fields) > 2 else b""
        if not data:
            continue
        since = 0 if previous is None else ns - previous
        previous = ns
        gap = min(range(len(GAPS)), key=lambda i: abs(GAPS[i] - since))
        for start in range(0, len(data), 63):
            chunk = data[start:start + 63]
            yield bytes([(gap if start == 0 else 0) << 6 | len(chunk)]) + chunk


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: log-to-corpus.py LOG OUT")
    with open(sys.argv[1], encoding="ascii", errors="replace") as log:
        corpus = b"".join(pieces(log.read().splitlines()))
    with open(sys.argv[2], "wb") as out:
        out.write(corpus)


if __name__ == "__main__":
    main()
