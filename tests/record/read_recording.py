#!/usr/bin/env python3
"""A reader of gridhost recordings written from the guide's "The recording's
bytes" alone, as another tool would be: it checks that the guide says enough.
For each recording given, prints its header, how many passes stepped and
drew, the time of the last draw, and each file read with whether its
digest is that of the file now at that path (relative to GAME_DIR).

    read_recording.py GAME_DIR RECORDING...
"""

import os
import struct
import sys

MAGIC = bytes([0x89, 0x47, 0x48, 0x52, 0x0D, 0x0A, 0x1A, 0x0A])


class Bytes:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def byte(self):
        self.at += 1
        return self.data[self.at - 1]

    def varint(self):
        value, shift = 0, 0
        while True:
            b = self.byte()
            value |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                return value

    def signed(self):
        v = self.varint()
        return (v >> 1) ^ -(v & 1)

    def take(self, n):
        self.at += n
        return self.data[self.at - n:self.at]

    def text(self):
        return self.take(self.varint())


def fnv64(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) % (1 << 64)
    return h


def skip_value(b):
    kind = b.byte()
    if kind == 3:
        b.take(8)
    elif kind == 4:
        b.text()
    elif kind == 5:
        for _ in range(b.varint()):
            b.text()
            skip_value(b)


def skip_record(b):
    kind = b.varint()
    fields = {1: 6, 2: 5, 4: 2, 8: 1, 16: 1}.get(kind, 0)
    for _ in range(fields):
        b.varint()


def events(b):
    """Each event as the bytes it was written in, a repeat given back as the
    events it stands for."""
    window = []
    while b.at < len(b.data):
        start = b.at
        tag = b.byte()
        if tag == 0x85:
            back, count = b.varint(), b.varint()
            for _ in range(count):
                copy = window[-back]
                window.append(copy)
                yield copy
            continue
        if tag in (0x88, 0x89):
            b.varint()
        elif tag == 0x81:
            for _ in range(b.varint()):
                skip_record(b)
        elif tag == 0x82:
            b.byte()
            for _ in range(b.varint()):
                skip_value(b)
        elif tag == 0x83:
            b.take(4)
        elif tag == 0x84:
            b.text()
            if b.byte() == 1:
                b.varint()
                b.take(8)
        elif tag == 0x86:
            b.text()
            b.text()
        elif tag == 0x87:
            b.signed()
        elif tag & 0xF0 == 0x90:
            b.signed()
        elif tag & 0xF0 == 0xA0:
            b.take(8)
        encoded = b.data[start:b.at]
        window = (window + [encoded])[-64:]
        yield encoded


def read(game, path):
    data = open(path, "rb").read()
    assert data[:8] == MAGIC, "magic"
    b = Bytes(data, 8)
    assert b.byte() == 0x80, "header"
    version = b.varint()
    program, platform, name = b.text().decode(), b.text().decode(), b.text().decode()
    flags, random_divisor, clock_divisor, time_divisor = b.varint(), b.varint(), b.varint(), b.varint()
    print(f"{os.path.basename(path)}: format {version}, gridhost {program} on {platform}, "
          f"RAND_MAX {random_divisor}, CLOCKS_PER_SEC {clock_divisor}")
    steps = draws = ms = 0
    ended = None
    for event in events(b):
        tag = event[0]
        if tag == 0x00:
            steps += 1
        elif 0x10 <= tag < 0x70 or tag in (0x88, 0x89):
            draws += 1
            steps += 1 if tag >= 0x40 and tag != 0x88 else 0
            ms += tag - (0x10 if tag < 0x40 else 0x40) if tag < 0x70 else Bytes(event, 1).varint()
        elif tag == 0x84:
            e = Bytes(event, 1)
            file = e.text().decode()
            present = e.byte() == 1
            size, digest = (e.varint(), struct.unpack("<Q", e.take(8))[0]) if present else (0, 0)
            here = os.path.join(game, file)
            now = open(here, "rb").read() if os.path.isfile(here) else None
            same = (now is None and not present) or (now is not None and present and size == len(now)
                                                      and digest == fnv64(now))
            print(f"  file {file}: {'the same' if same else 'changed'}")
        elif tag == 0x87:
            ended = Bytes(event, 1).signed()
    print(f"  {steps} steps, {draws} draws, the last at {ms / 1000:.2f} s, ended {ended}")


for recording in sys.argv[2:]:
    read(sys.argv[1], recording)
