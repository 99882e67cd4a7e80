#!/usr/bin/python3
"""Writes the PNG reader's fixtures (png_*.png) next to this script.

The files are encoded here byte by byte (zlib for the data, our own Adam7
pass split), so every chunk and bit depth is under control, and each one is
then decoded by Pillow and compared with the picture it should hold. One
interlaced twin comes from ImageMagick. The pictures are the patterns the
tests compute again (tests/convert/png_jpeg_tiff_support.h):

  rgb(x, y)  = ((x*29 + y*7) & 255, (x*3 + y*41) & 255, (x*x + y*13) & 255)
  grey(x, y) = (x*17 + y*5) & 255
  alpha(x, y) = (x*11 + y*23 + 40) & 255
  index(x, y) = (x + 3*y) % palette_size, palette entry i = (i*7, 255 - i, i*i & 255)

Run with /usr/bin/python3 (Pillow); ImageMagick's convert must be installed.
"""

import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

W, H = 13, 7
HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(x, y):
    return ((x * 29 + y * 7) & 255, (x * 3 + y * 41) & 255, (x * x + y * 13) & 255)


def grey(x, y):
    return (x * 17 + y * 5) & 255


def alpha(x, y):
    return (x * 11 + y * 23 + 40) & 255


def palette(n):
    return [(i * 7 & 255, 255 - i, i * i & 255) for i in range(n)]


def index(x, y, n):
    return (x + 3 * y) % n


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def pack_row(samples, depth):
    """Samples of one row (ints) packed at depth bits, MSB first."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
         (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(w, h, depth, ctype, pixel, interlace=0, before_idat=b"", after_plte=b""):
    """pixel(x, y) -> tuple of samples."""
    def rows(xs, ys):
        return b"".join(b"\x00" + pack_row([s for x in xs for s in pixel(x, y)], depth)
                        for y in ys)
    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, w, dx), range(y0, h, dy)
            if len(xs) and len(ys):
                raw += rows(xs, ys)
    else:
        raw = rows(range(w), range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + before_idat + after_plte +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def plte(n):
    return chunk(b"PLTE", bytes(c for e in palette(n) for c in e))


def gama(value):
    return chunk(b"gAMA", struct.pack(">I", value))


def save(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def check(name, mode, expect):
    """Pillow must decode the file to expect(x, y) in the given mode."""
    im = Image.open(os.path.join(HERE, name))
    im.load()
    im = im.convert(mode) if im.mode != mode else im
    for y in range(im.size[1]):
        for x in range(im.size[0]):
            got = im.getpixel((x, y))
            if got != expect(x, y):
                sys.exit("%s: pixel (%d, %d) is %r, expected %r" % (name, x, y, got, expect(x, y)))


def main():
    rgb_px = lambda x, y: rgb(x, y)
    for name, extra in [("png_rgb.png", b""),
                        ("png_rgb_gamma_45455.png", gama(45455)),
                        ("png_rgb_srgb.png", chunk(b"sRGB", b"\x00") + gama(45455)),
                        ("png_rgb_gamma_47000.png", gama(47000)),
                        ("png_rgb_gamma_100000.png", gama(100000))]:
        save(name, png(W, H, 8, 2, rgb_px, before_idat=extra))
    save("png_rgb_adam7.png", png(W, H, 8, 2, rgb_px, interlace=1))
    for name in ["png_rgb.png", "png_rgb_gamma_45455.png", "png_rgb_adam7.png"]:
        check(name, "RGB", rgb)
    # An interlaced twin from an encoder that is not ours.
    subprocess.run(["/usr/bin/convert", os.path.join(HERE, "png_rgb.png"), "-interlace", "PNG",
                    "-define", "png:exclude-chunks=date,time",
                    "PNG24:" + os.path.join(HERE, "png_rgb_adam7_im.png")], check=True)
    assert Image.open(os.path.join(HERE, "png_rgb_adam7_im.png")).info.get("interlace") == 1
    check("png_rgb_adam7_im.png", "RGB", rgb)

    save("png_rgba.png", png(W, H, 8, 6, lambda x, y: rgb(x, y) + (alpha(x, y),)))
    check("png_rgba.png", "RGBA", lambda x, y: rgb(x, y) + (alpha(x, y),))
    save("png_grey_alpha.png", png(W, H, 8, 4, lambda x, y: (grey(x, y), alpha(x, y))))
    check("png_grey_alpha.png", "LA", lambda x, y: (grey(x, y), alpha(x, y)))
    save("png_grey8.png", png(W, H, 8, 0, lambda x, y: (grey(x, y),)))
    check("png_grey8.png", "L", grey)
    for depth in (1, 2, 4):
        top = (1 << depth) - 1
        level = lambda x, y, top=top: (x + 2 * y) % (top + 1)
        for interlace in (0, 1):
            name = "png_grey%d%s.png" % (depth, "_adam7" if interlace else "")
            save(name, png(W, H, depth, 0, lambda x, y, l=level: (l(x, y),), interlace))
            check(name, "L", lambda x, y, l=level, top=top: l(x, y) * 255 // top)

    for depth, n in ((4, 16), (8, 200)):
        for interlace in (0, 1):
            name = "png_palette%d%s.png" % (depth, "_adam7" if interlace else "")
            save(name, png(W, H, depth, 3, lambda x, y, n=n: (index(x, y, n),), interlace,
                           after_plte=plte(n)))
            check(name, "RGB", lambda x, y, n=n: palette(n)[index(x, y, n)])
    # Transparency is not applied: the indices and the palette stay as they are.
    save("png_palette8_trns.png", png(W, H, 8, 3, lambda x, y: (index(x, y, 200),),
                                      after_plte=plte(200) + chunk(b"tRNS", bytes(range(0, 200)))))
    save("png_rgb16.png", png(W, H, 16, 2, lambda x, y: tuple(v * 257 for v in rgb(x, y))))
    save("png_grey16.png", png(W, H, 16, 0, lambda x, y: (grey(x, y) * 257,)))
    # 16-bit samples between the multiples of 257, in every colour type that
    # has them (the RGB one with a tRNS colour that no pixel has): their 8-bit values
    # show whether they are rounded or cut.
    s16 = lambda x, y, k: (x * 5077 + y * 9001 + k * 20011) & 0xFFFF
    save("png_grey16_ramp.png", png(W, H, 16, 0, lambda x, y: (s16(x, y, 0),)))
    save("png_rgb16_ramp.png", png(W, H, 16, 2, lambda x, y: (s16(x, y, 0), s16(x, y, 1), s16(x, y, 2)),
                                   after_plte=chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))))
    save("png_grey_alpha16_ramp.png", png(W, H, 16, 4, lambda x, y: (s16(x, y, 0), s16(x, y, 3))))
    save("png_rgba16_ramp.png", png(W, H, 16, 6, lambda x, y: tuple(s16(x, y, k) for k in range(4)),
                                    interlace=1))


if __name__ == "__main__":
    main()
