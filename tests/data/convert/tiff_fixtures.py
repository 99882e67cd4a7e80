#!/usr/bin/python3
"""Writes the TIFF reader's fixtures (tiff_*.tif) next to this script.

Most come from Pillow (with its libtiff) and ImageMagick, encoders that are
not ours; the orientation and planar variants are written byte by byte here
so the tags are exactly as wanted. The pictures are the patterns the tests
compute again (tests/convert/png_jpeg_tiff_support.h), for W x H = 37 x 21:

  rgb(x, y)  = ((x*29 + y*7) & 255, (x*3 + y*41) & 255, (x*x + y*13) & 255)
  grey(x, y) = (x*17 + y*5) & 255
  second page: 255 - each channel of rgb(x, y)

Orientations 1 to 4 store the rows so that the displayed picture is rgb;
5 to 8 (transposed, which the RGBA interface does not transpose) store rgb
as it is.

Run with /usr/bin/python3 (Pillow); ImageMagick's convert must be installed.
"""

import os
import struct
import subprocess

from PIL import Image

W, H = 37, 21
HERE = os.path.dirname(os.path.abspath(__file__))
SHORT, LONG = 3, 4


def rgb(x, y):
    return ((x * 29 + y * 7) & 255, (x * 3 + y * 41) & 255, (x * x + y * 13) & 255)


def grey(x, y):
    return (x * 17 + y * 5) & 255


def path(name):
    return os.path.join(HERE, name)


def image(mode, fn):
    im = Image.new(mode, (W, H))
    im.putdata([fn(x, y) for y in range(H) for x in range(W)])
    return im


def tiff(w, h, strips, spp, photometric, rows_per_strip, orientation=1, planar=1):
    """Classic little-endian TIFF, uncompressed, 8 bits per sample."""
    data = b"".join(strips)
    data_at = 8
    offsets, pos = [], data_at
    for s in strips:
        offsets.append(pos)
        pos += len(s)
    extra = b""
    extra_at = pos
    if spp > 1:
        bps_value = extra_at
        extra += struct.pack("<%dH" % spp, *([8] * spp))
    else:
        bps_value = 8
    so_at = extra_at + len(extra)
    extra += struct.pack("<%dI" % len(strips), *offsets)
    sc_at = extra_at + len(extra)
    extra += struct.pack("<%dI" % len(strips), *[len(s) for s in strips])
    ifd_at = extra_at + len(extra)
    many = len(strips) > 1
    entries = [
        (256, LONG, 1, w), (257, LONG, 1, h), (258, SHORT, spp, bps_value),
        (259, SHORT, 1, 1), (262, SHORT, 1, photometric),
        (273, LONG, len(strips), so_at if many else offsets[0]),
        (274, SHORT, 1, orientation), (277, SHORT, 1, spp), (278, LONG, 1, rows_per_strip),
        (279, LONG, len(strips), sc_at if many else len(strips[0])),
        (284, SHORT, 1, planar),
    ]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if kind == SHORT and count == 1:
            ifd += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, kind, count, value)
    ifd += struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", ifd_at) + data + extra + ifd


def stored_rows(orientation):
    """The rows as stored for an orientation, displayed as rgb."""
    rows = []
    for r in range(H):
        y = H - 1 - r if orientation in (3, 4) else r
        xs = range(W - 1, -1, -1) if orientation in (2, 3) else range(W)
        rows.append(bytes(c for x in xs for c in rgb(x, y)))
    return rows


def main():
    rgb_im = image("RGB", rgb)
    rgb_im.save(path("tiff_rgb.tif"))
    rgb_im.save(path("tiff_rgb_lzw.tif"), compression="tiff_lzw")
    rgb_im.save(path("tiff_rgb_deflate.tif"), compression="tiff_adobe_deflate")
    rgb_im.save(path("tiff_rgb_jpeg.tif"), compression="jpeg", quality=95)
    rgba = rgb_im.copy()
    rgba.putalpha(255)
    rgba.save(path("tiff_rgba.tif"))
    image("L", grey).save(path("tiff_grey.tif"))
    image("I;16", lambda x, y: grey(x, y) * 257).save(path("tiff_grey16.tif"))
    pal = image("P", lambda x, y: (x + 3 * y) % 64)
    pal.putpalette([c for i in range(64) for c in (i * 4, 255 - i * 4, (i * 37) & 255)])
    pal.save(path("tiff_palette.tif"))
    image("1", lambda x, y: 255 if (x // 3 + y // 2) % 2 else 0).save(
        path("tiff_bilevel_g4.tif"), compression="group4")
    second = image("RGB", lambda x, y: tuple(255 - c for c in rgb(x, y)))
    rgb_im.save(path("tiff_two_pages.tif"), save_all=True, append_images=[second])
    subprocess.run(["/usr/bin/convert", path("tiff_rgb.tif"), "-define",
                    "tiff:tile-geometry=16x16", "-compress", "zip", path("tiff_rgb_tiled.tif")],
                   check=True)

    for orientation in range(1, 9):
        rows = stored_rows(orientation if orientation <= 4 else 1)
        strips = [b"".join(rows[i:i + 4]) for i in range(0, H, 4)]
        with open(path("tiff_orientation_%d.tif" % orientation), "wb") as f:
            f.write(tiff(W, H, strips, 3, 2, 4, orientation=orientation))
    planes = []
    for c in range(3):
        plane = [bytes(rgb(x, y)[c] for x in range(W)) for y in range(H)]
        planes += [b"".join(plane[i:i + 8]) for i in range(0, H, 8)]
    with open(path("tiff_rgb_planar.tif"), "wb") as f:
        f.write(tiff(W, H, planes, 3, 2, 8, planar=2))

    # Decoded by Pillow, the lossless ones hold the pattern.
    for name in ("tiff_rgb.tif", "tiff_rgb_lzw.tif", "tiff_rgb_deflate.tif", "tiff_rgb_tiled.tif",
                 "tiff_orientation_1.tif", "tiff_rgb_planar.tif"):
        im = Image.open(path(name)).convert("RGB")
        assert list(im.getdata()) == [rgb(x, y) for y in range(H) for x in range(W)], name
    assert Image.open(path("tiff_rgb_tiled.tif")).tag_v2.get(322) == 16


if __name__ == "__main__":
    main()
