#!/usr/bin/python3
"""Makes the PCX reader fixtures: 7 x 5 pictures (odd width) written by Pillow
and by ImageMagick, 24-bit and 8-bit palette, each beside a .rgb file with the
source pixels (R, G, B per pixel, rows top first).

Run from this directory: /usr/bin/python3 pcx_make_fixtures.py
"""
import os
import subprocess
import tempfile

from PIL import Image

W, H = 7, 5


def rgb_picture():
    # Noise-like colours, a run of equal pixels and values above 0xC0.
    pixels = []
    for y in range(H):
        for x in range(W):
            if y == 2:
                pixels.append((0xC8, 0xC8, 0xC8))
            else:
                pixels.append(((x * 37 + y * 91) % 256, (x * 200 + y * 13) % 256, (x * y * 29 + 250) % 256))
    im = Image.new("RGB", (W, H))
    im.putdata(pixels)
    return im


def palette_picture():
    # 35 pixels in 24 colours, more than a 16-colour PCX can hold.
    palette = []
    for i in range(24):
        palette += [(i * 10) % 256, (255 - i * 7) % 256, (i * 53) % 256]
    im = Image.new("P", (W, H))
    im.putpalette(palette + [0] * (768 - len(palette)))
    im.putdata([(i * 5) % 24 for i in range(W * H)])
    return im


def save(name, im, rgb):
    with open(name + ".rgb", "wb") as f:
        f.write(rgb.convert("RGB").tobytes())


for kind, im in (("rgb", rgb_picture()), ("pal", palette_picture())):
    im.save(f"pcx_pillow_{kind}_7x5.pcx")
    save(f"pcx_pillow_{kind}_7x5", im, im)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.ppm")
        im.convert("RGB").save(source)
        options = ["-type", "TrueColor"] if kind == "rgb" else ["-type", "Palette"]
        subprocess.run(["/usr/bin/convert", source, *options, f"pcx_magick_{kind}_7x5.pcx"], check=True)
    save(f"pcx_magick_{kind}_7x5", im, im)
