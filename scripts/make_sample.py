#!/usr/bin/env python3
"""Writes a long sample image as PNG, no dependencies.

make_sample.py OUT.png            a banded 'product page', 720 x 6000
make_sample.py OUT.png comic      a 'comic chapter', 720 x 6000: panels of
                                  fine texture (no row inside one is quiet)
                                  between plain white gutters
"""
import random
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main(path, width=720, height=6000):
    rows = bytearray()
    for y in range(height):
        band = y // 750
        base = [(230, 240, 250), (250, 235, 220), (225, 250, 230), (245, 225, 245)][band % 4]
        row = bytearray([0])
        for x in range(width):
            edge = (x // 40 + y // 40) % 2
            shade = 18 if (y % 750) < 90 else (8 if edge else 0)
            row += bytes((max(0, c - shade - (x * 40 // width)) for c in base))
        rows += row
    write_png(path, width, height, rows)


def comic(path, width=720, height=6000):
    rng = random.Random(12)
    gutter = 40
    panels = []  # (top, bottom, colour)
    y = gutter
    while y < height - gutter - 200:
        h = min(rng.randrange(380, 900), height - gutter - y)
        colour = [(70, 110, 170), (180, 90, 60), (60, 140, 90), (150, 120, 170)][len(panels) % 4]
        panels.append((y, y + h, colour))
        y += h + gutter
    white = bytes([0]) + bytes([255]) * (3 * width)
    rows = bytearray()
    panel = 0
    for y in range(height):
        while panel < len(panels) and panels[panel][1] <= y:
            panel += 1
        if panel >= len(panels) or y < panels[panel][0]:
            rows += white
            continue
        top, _, (r, g, b) = panels[panel]
        shade = (y - top) * 60 // 900
        row = bytearray([0])
        for x in range(width):
            # Two-pixel stripes, offset every other row: texture like a
            # screened drawing, never a quiet row.
            d = 70 if ((x + (y // 2)) // 2) % 2 else 0
            row += bytes((max(0, r - shade - d), max(0, g - shade - d), max(0, b - shade - d)))
        rows += row
    write_png(path, width, height, rows)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "comic":
        comic(sys.argv[1])
    else:
        main(sys.argv[1])
