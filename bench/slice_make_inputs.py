"""Generates the slicing benchmark's inputs: photo-like RGB pictures (smooth
colour fields, soft shapes and film grain), made with Pillow alone.

Usage: slice_make_inputs.py FOLDER
Writes FOLDER/long.png and FOLDER/long.jpg (1080 x 40000, JPEG quality 92),
the PNG's pixels in two halves FOLDER/long_top.ppm and long_bottom.ppm (for
the codec floor's encoding on two cores) and FOLDER/batch/b01.jpg .. b20.jpg
(1080 x 8000, quality 92). Files that already exist are kept.
"""
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

WIDTH = 1080
TILE = 2000


def tile(seed, height=TILE):
    rnd = random.Random(seed)
    small = Image.new("RGB", (9, max(2, height // 110)))
    small.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
                   for _ in range(small.width * small.height)])
    base = small.resize((WIDTH, height), Image.BICUBIC)
    draw = ImageDraw.Draw(base)
    for _ in range(30):
        x, y = rnd.randrange(WIDTH), rnd.randrange(height)
        rx, ry = rnd.randrange(20, 260), rnd.randrange(20, 260)
        colour = (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
        draw.ellipse((x - rx, y - ry, x + rx, y + ry), fill=colour)
    base = base.filter(ImageFilter.GaussianBlur(2.5))
    grain = Image.effect_noise((WIDTH, height), 6).convert("RGB")
    return ImageChops.add(base, grain, scale=1.0, offset=-128)


def picture(seed, height):
    out = Image.new("RGB", (WIDTH, height))
    for i, top in enumerate(range(0, height, TILE)):
        out.paste(tile(seed * 1000 + i, min(TILE, height - top)), (0, top))
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "batch"), exist_ok=True)
    png = os.path.join(folder, "long.png")
    jpg = os.path.join(folder, "long.jpg")
    if not (os.path.exists(png) and os.path.exists(jpg)):
        image = picture(1, 40000)
        image.save(png)
        image.save(jpg, quality=92)
    halves = [os.path.join(folder, "long_top.ppm"), os.path.join(folder, "long_bottom.ppm")]
    if not all(os.path.exists(h) for h in halves):
        image = Image.open(png)
        image.load()
        middle = image.height // 2
        image.crop((0, 0, image.width, middle)).save(halves[0])
        image.crop((0, middle, image.width, image.height)).save(halves[1])
    for n in range(1, 21):
        path = os.path.join(folder, "batch", "b%02d.jpg" % n)
        if not os.path.exists(path):
            picture(100 + n, 8000).save(path, quality=92)


if __name__ == "__main__":
    main()
