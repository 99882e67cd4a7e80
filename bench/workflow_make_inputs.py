"""Generates the inputs of the workflow benchmark that the slicing
benchmark's generator does not make, with Pillow alone and the same seed on
every machine.

Usage: workflow_make_inputs.py FOLDER LONG_PNG
Writes FOLDER/comic/p1.jpg .. p60.jpg: comic pages of 800 x 2000 (JPEG
quality 90): white paper, panels of shaded art with black borders, speech
bubbles with lines of lettering, white gutters between the panels; and
FOLDER/webp-cut/s01.ppm .. s40.ppm: LONG_PNG cut into 40 rows (the pre-cut
slices cwebp is run on). Files that already exist are kept.
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

PAGE_WIDTH, PAGE_HEIGHT, PAGES = 800, 2000, 60


def panel_art(rnd, width, height):
    """Shaded art: a soft colour field with shapes and a little grain."""
    small = Image.new("RGB", (4, max(2, height // 150)))
    small.putdata([(rnd.randrange(40, 230), rnd.randrange(40, 230), rnd.randrange(40, 230))
                   for _ in range(small.width * small.height)])
    art = small.resize((width, height), Image.BICUBIC)
    draw = ImageDraw.Draw(art)
    for _ in range(8):
        x, y = rnd.randrange(width), rnd.randrange(height)
        rx, ry = rnd.randrange(20, 160), rnd.randrange(20, 160)
        colour = (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
        draw.ellipse((x - rx, y - ry, x + rx, y + ry), fill=colour, outline=(0, 0, 0), width=3)
    return art.filter(ImageFilter.GaussianBlur(1.2))


def bubble(draw, rnd, x, y):
    """A speech bubble with a few lines of lettering."""
    w, h = rnd.randrange(160, 300), rnd.randrange(70, 140)
    draw.ellipse((x, y, x + w, y + h), fill=(255, 255, 255), outline=(0, 0, 0), width=3)
    lines = max(1, (h - 30) // 18)
    for i in range(lines):
        ty = y + 18 + i * 18
        tx = x + w // 5
        while tx < x + w * 4 // 5:
            letter = rnd.randrange(5, 11)
            draw.rectangle((tx, ty, tx + letter, ty + 9), fill=(20, 20, 20))
            tx += letter + rnd.choice((3, 3, 3, 9))


def page(seed):
    rnd = random.Random(seed)
    out = Image.new("RGB", (PAGE_WIDTH, PAGE_HEIGHT), (255, 255, 255))
    draw = ImageDraw.Draw(out)
    top = rnd.randrange(40, 120)
    while PAGE_HEIGHT - 60 - top >= 250:
        height = min(rnd.randrange(350, 800), PAGE_HEIGHT - 60 - top)
        left, right = 40, PAGE_WIDTH - 40
        out.paste(panel_art(rnd, right - left, height), (left, top))
        draw.rectangle((left, top, right - 1, top + height - 1), outline=(0, 0, 0), width=4)
        for _ in range(rnd.randrange(1, 3)):
            bubble(draw, rnd, rnd.randrange(left, right - 320), rnd.randrange(top, top + height - 150))
        top += height + rnd.randrange(40, 160)  # the gutter
    return out


def main():
    folder, long_png = sys.argv[1], sys.argv[2]
    comic = os.path.join(folder, "comic")
    os.makedirs(comic, exist_ok=True)
    for n in range(1, PAGES + 1):
        path = os.path.join(comic, "p%d.jpg" % n)
        if not os.path.exists(path):
            page(5000 + n).save(path, quality=90)
    cut = os.path.join(folder, "webp-cut")
    os.makedirs(cut, exist_ok=True)
    names = [os.path.join(cut, "s%02d.ppm" % (j + 1)) for j in range(40)]
    if not all(os.path.exists(n) for n in names):
        image = Image.open(long_png)
        image.load()
        for j, name in enumerate(names):
            top, bottom = image.height * j // 40, image.height * (j + 1) // 40
            image.crop((0, top, image.width, bottom)).save(name)


if __name__ == "__main__":
    main()
