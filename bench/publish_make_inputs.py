#!/usr/bin/env python3
"""Inputs of bench/publish_bench.sh, written as PPM (the script converts them
to PNG with netpbm):

  frames/shot01.ppm .. shot40.ppm: 40 phone screenshots of 1170 x 2532 of
    one scrolling page: the same 150-row header (status and title bars) and
    200-row footer (a tab bar) in each, between them 2182 rows of the page,
    each frame 1500 rows further down (682 rows of overlap). The page is
    text lines (dark glyph strokes on white, 12 rows of strokes and 8 white),
    now and then a photo-like block or a grey band: what a chat or a feed
    shows.
  webtoon.ppm: a 1600 x 30000 comic-like strip: soft colour fields with
    panel borders, white gutters and lettering.

Usage: publish_make_inputs.py FOLDER (inputs already there are kept)."""
import os
import random
import sys

W, H = 1170, 2532
HEADER, FOOTER = 150, 200
CONTENT = H - HEADER - FOOTER
STEP, FRAMES = 1500, 40

ink = bytes([20 if i < 96 else 255 for i in range(256)])  # ~37% strokes


def text_row(width):
    strokes = os.urandom(width).translate(ink)
    return bytes(b for b in strokes for _ in range(3))


def solid(width, rgb):
    return bytes(rgb) * width


def photo_row(width, y, seed):
    # A smooth gradient with a little noise: a photo's rows, each different.
    noise = os.urandom(width * 3)
    base = [(seed * 37 + y) % 200, (seed * 91 + 2 * y) % 220, (seed * 53 + 3 * y) % 180]
    return bytes((base[i % 3] + (i // 3) // 16 + noise[i] % 8) % 256 for i in range(width * 3))


def page_rows(count, width):
    random.seed(7)
    white = solid(width, (255, 255, 255))
    rows = []
    block = 0
    while len(rows) < count:
        kind = random.random()
        if kind < 0.8:
            for _ in range(12):
                rows.append(text_row(width))
            rows.extend([white] * 8)
        elif kind < 0.9:
            block += 1
            for y in range(120):
                rows.append(photo_row(width, y, block))
            rows.extend([white] * 16)
        else:
            rows.extend([solid(width, (236, 236, 240))] * 40)
            rows.extend([white] * 10)
    return rows[:count]


def write_ppm(path, width, rows):
    with open(path + ".part", "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, len(rows)))
        for row in rows:
            out.write(row)
    os.replace(path + ".part", path)


def frames(folder):
    os.makedirs(folder, exist_ok=True)
    last = os.path.join(folder, "shot%02d.ppm" % FRAMES)
    if os.path.exists(last):
        return
    header = [text_row(W) if 60 <= y < 80 else solid(W, (30, 60 + y % 7, 120)) for y in range(HEADER)]
    footer = [solid(W, (248, 248, 248)) if y % 50 else solid(W, (200, 200, 200)) for y in range(FOOTER)]
    for y in range(80, 120):
        footer[y] = text_row(W)
    page = page_rows(CONTENT + STEP * (FRAMES - 1), W)
    for i in range(FRAMES):
        top = i * STEP
        write_ppm(os.path.join(folder, "shot%02d.ppm" % (i + 1)), W,
                  header + page[top:top + CONTENT] + footer)


def webtoon(path):
    if os.path.exists(path):
        return
    width, height = 1600, 30000
    random.seed(3)
    rows = []
    white = solid(width, (255, 255, 255))
    y = 0
    while y < height:
        gutter = min(random.randint(60, 200), height - y)
        rows.extend([white] * gutter)
        y += gutter
        panel = min(random.randint(600, 1800), height - y)
        c0 = [random.randint(40, 220) for _ in range(3)]
        c1 = [random.randint(40, 220) for _ in range(3)]
        border = solid(width, (0, 0, 0))
        for r in range(panel):
            if r < 4 or r >= panel - 4:
                rows.append(border)
                continue
            t = r / max(1, panel - 1)
            rgb = bytes(int(c0[i] + (c1[i] - c0[i]) * t) for i in range(3))
            line = bytearray(rgb * width)
            line[0:12] = line[-12:] = b"\0" * 12
            if 40 <= r % 300 < 52:  # lettering
                strokes = os.urandom(width // 3).translate(ink)
                line[600:600 + 3 * len(strokes)] = bytes(b for b in strokes for _ in range(3))
            rows.append(bytes(line))
        y += panel
    write_ppm(path, width, rows[:height])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    frames(os.path.join(folder, "frames"))
    webtoon(os.path.join(folder, "webtoon.ppm"))


if __name__ == "__main__":
    main()
