#!/usr/bin/python3
"""Writes the BMP and kit fixtures of this folder with independent encoders.

Pattern of every colour fixture, pixel (x, y):
    R = x * 37 % 256, G = y * 91 % 256, B = (x * y * 13 + 5) % 256
Alpha of the RGBA fixture: 255 - 40 * x.   Grey fixture level: 16 * x + 8 * y.

Usage (from the repository root): /usr/bin/python3 tests/data/convert/kit_make_fixtures.py
Needs Pillow and ImageMagick's convert (for the OS/2 header, "BMP2:").
"""

import os
import subprocess

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 7, 3


def pattern(x, y):
    return (x * 37 % 256, y * 91 % 256, (x * y * 13 + 5) % 256)


def rgb_image():
    im = Image.new("RGB", (W, H))
    im.putdata([pattern(x, y) for y in range(H) for x in range(W)])
    return im


def main():
    rgb = rgb_image()
    rgb.save(os.path.join(HERE, "bmp_win_7x3.bmp"))  # 40-byte header, bottom-up
    rgb.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(HERE, "bmp_p8_7x3.bmp"))
    png = os.path.join(HERE, "kit_pattern_7x3.png")
    rgb.save(png)
    subprocess.run(["convert", png, "BMP2:" + os.path.join(HERE, "bmp_os2_7x3.bmp")], check=True)

    rgba = Image.new("RGBA", (W, H))
    rgba.putdata([pattern(x, y) + (255 - 40 * x,) for y in range(H) for x in range(W)])
    rgba.save(os.path.join(HERE, "kit_rgba_7x3.png"))

    grey = Image.new("L", (9, 5))
    grey.putdata([16 * x + 8 * y for y in range(5) for x in range(9)])
    grey.save(os.path.join(HERE, "kit_grey_9x5.jpg"), quality=95)


if __name__ == "__main__":
    main()
