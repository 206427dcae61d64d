#!/usr/bin/env python3
"""Writes the 256 glyphs of code page 437 from an X11 PCF bitmap font (as
Debian ships X's fixed fonts) into a C++ header for the pictures' font:

    python3 font_from_pcf.py FONT.pcf.gz OUTPUT.h

Bytes 1 to 31 and 127 are their pictures (smileys, suits, arrows, house),
as text consoles show them. The font is read at build time: none is kept
in the sources. The PCF layout is that of X's font library: a table of
contents, then tables each led by its own format word."""

import gzip
import os
import struct
import sys

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
BYTE_MSB = 1 << 2
BIT_MSB = 1 << 3
COMPRESSED_METRICS = 0x100

CONTROL_PICTURES = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def code_page_437():
    """The Unicode character of each byte: the upper half as Python's codec
    has it, the lower as the console's pictures."""
    chars = list(bytes(range(256)).decode("cp437"))
    chars[0:32] = list(CONTROL_PICTURES)
    chars[127] = "⌂"
    return chars


class Table:
    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.order = ">" if self.format & BYTE_MSB else "<"
        self.data = data
        self.at = offset + 4

    def read(self, spec):
        values = struct.unpack_from(self.order + spec, self.data, self.at)
        self.at += struct.calcsize(spec)
        return values


def read_font(path):
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:4] != b"\x01fcp":
        raise SystemExit(f"{path}: not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = offset

    accel = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables[PCF_ACCELERATORS]))
    accel.read("8B")
    ascent, descent = accel.read("ii")

    metrics = Table(data, tables[PCF_METRICS])
    glyph_metrics = []
    if metrics.format & COMPRESSED_METRICS:
        (n,) = metrics.read("h")
        for _ in range(n):
            left, right, width, up, down = (v - 0x80 for v in metrics.read("5B"))
            glyph_metrics.append((left, right, width, up, down))
    else:
        (n,) = metrics.read("i")
        for _ in range(n):
            left, right, width, up, down, _attributes = metrics.read("hhhhhH")
            glyph_metrics.append((left, right, width, up, down))

    bitmaps = Table(data, tables[PCF_BITMAPS])
    (n,) = bitmaps.read("i")
    offsets = bitmaps.read(f"{n}i")
    sizes = bitmaps.read("4i")
    pad = 1 << (bitmaps.format & 3)
    start = bitmaps.at
    lsb_bits = not (bitmaps.format & BIT_MSB)
    if (bitmaps.format >> 4) & 3:
        raise SystemExit(f"{path}: scan units wider than a byte are not read here")
    del sizes

    encodings = Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = encodings.read("hhhhh")
    columns = max2 - min2 + 1
    indices = encodings.read(f"{columns * (max1 - min1 + 1)}H")

    width = max(m[2] for m in glyph_metrics)
    height = ascent + descent

    def glyph(code_point):
        b1, b2 = code_point >> 8, code_point & 0xFF
        if not (min1 <= b1 <= max1 and min2 <= b2 <= max2):
            return None
        index = indices[(b1 - min1) * columns + (b2 - min2)]
        if index == 0xFFFF:
            return None
        left, right, _w, up, down = glyph_metrics[index]
        row_bytes = ((right - left + 7) // 8 + pad - 1) // pad * pad
        rows = [0] * height
        for r in range(up + down):
            y = ascent - up + r
            bits = 0
            for c in range(right - left):
                byte = data[start + offsets[index] + r * row_bytes + c // 8]
                bit = (byte >> (c % 8)) & 1 if lsb_bits else (byte >> (7 - c % 8)) & 1
                if bit and 0 <= left + c < width and 0 <= y < height:
                    bits |= 1 << (width - 1 - (left + c))
            if 0 <= y < height:
                rows[y] |= bits
        return rows

    return width, height, glyph


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    width, height, glyph = read_font(sys.argv[1])
    if width > 8:
        raise SystemExit(f"{sys.argv[1]}: glyphs of {width} columns; the pictures take at most 8")
    out = [
        "// Written by picture/font_from_pcf.py from " + sys.argv[1].rsplit("/", 1)[-1] + ": do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        f"constexpr int kGlyphWidth = {width};",
        f"constexpr int kGlyphHeight = {height};",
        "// Of each byte of code page 437: its character, then its rows from the",
        "// top, the leftmost pixel in bit 7.",
        "struct FontGlyph {",
        "    std::uint16_t character;",
        f"    std::uint8_t rows[{height}];",
        "};",
        "constexpr FontGlyph kFontGlyphs[256] = {",
    ]
    for byte, char in enumerate(code_page_437()):
        rows = glyph(ord(char)) if byte != 0 else [0] * height
        if rows is None:
            raise SystemExit(f"{sys.argv[1]}: no glyph for U+{ord(char):04X}, byte {byte} of code page 437")
        cells = ", ".join(f"0x{(r << (8 - width)) & 0xFF:02X}" for r in rows)
        out.append(f"    {{0x{ord(char):04X}, {{{cells}}}}},")
    out.append("};")
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
