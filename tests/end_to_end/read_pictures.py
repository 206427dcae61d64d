#!/usr/bin/python3
"""Reads the pictures of a recorded run back as another's program would, and
says what it found, one fact a line, for tests/end_to_end/pictures_test.cpp
to compare: the GIF through Pillow, the PNG through Pillow and through the
standard library (its chunks, their CRCs, zlib), the asciicast as JSON.

    read_pictures.py RUN.gif RUN.png RUN.cast
"""

import json
import struct
import sys
import zlib

from PIL import Image, ImageSequence


def gif(path):
    image = Image.open(path)
    print("gif size", *image.size)
    print("gif frames", image.n_frames)
    print("gif loop", image.info.get("loop"))
    palette = image.getpalette()[: 16 * 3]
    print("gif palette", " ".join("%02x%02x%02x" % tuple(palette[i : i + 3]) for i in range(0, 48, 3)))
    durations = []
    last = None
    for frame in ImageSequence.Iterator(image):
        durations.append(frame.info.get("duration"))
        last = frame.convert("RGB")
    print("gif durations", *durations)
    return last


def png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    at, chunks, idat = 8, [], b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        assert zlib.crc32(kind + body) == crc, "CRC of " + kind.decode()
        chunks.append(kind.decode())
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            print("png header", width, height, "depth", depth, "colour type", colour)
        if kind == b"PLTE":
            print("png palette", len(body) // 3)
        if kind == b"IDAT":
            idat += body
        at += 12 + length
    print("png chunks", *chunks)
    raw = zlib.decompress(idat)
    print("png rows", len(raw) // (1 + (width + 1) // 2))
    return Image.open(path).convert("RGB")


def cast(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    header = json.loads(lines[0])
    print("cast version", header["version"], "size", header["width"], header["height"])
    palette = header["theme"]["palette"].split(":")
    print("cast palette", len(palette), palette[1], palette[4], palette[9], palette[12])
    events = [json.loads(line) for line in lines[1:]]
    print("cast events", len(events), "kinds", "".join(sorted(set(e[1] for e in events))))
    print("cast times", *("%.3f" % e[0] for e in events))


def main():
    last_gif = gif(sys.argv[1])
    last_png = png(sys.argv[2])
    print("last gif frame is the png", last_gif.tobytes() == last_png.tobytes())
    # The bottom right cell, painted as a full red block.
    print("bottom right", "%02x%02x%02x" % last_png.getpixel((last_png.width - 4, last_png.height - 4)))
    cast(sys.argv[3])


main()
