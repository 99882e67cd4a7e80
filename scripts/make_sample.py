#!/usr/bin/env python3
"""Writes a long sample image (a banded 'product page') as PNG, no dependencies."""
import struct
import sys
import zlib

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
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)

if __name__ == "__main__":
    main(sys.argv[1])
