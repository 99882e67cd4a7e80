"""What a Pillow user writes to cut a long picture into WebP rows, with both
cores: the picture is decoded once, then two worker processes (forked, so
they share it) crop and save half of the rows each.

Usage: webp_pillow.py OUT ROWS QUALITY WORKERS FILE
"""
import multiprocessing
import os
import sys

from PIL import Image

image = None


def save_row(args):
    out, rows, quality, j = args
    height = image.height
    top, bottom = height * j // rows, height * (j + 1) // rows
    piece = image.crop((0, top, image.width, bottom))
    piece.save(os.path.join(out, "long_%d_1.webp" % (j + 1)), "WEBP", quality=quality)


def main():
    global image
    out, rows, quality, workers, path = sys.argv[1:6]
    rows, quality, workers = int(rows), int(quality), int(workers)
    image = Image.open(path)
    image.load()
    tasks = [(out, rows, quality, j) for j in range(rows)]
    with multiprocessing.get_context("fork").Pool(workers) as pool:
        pool.map(save_row, tasks, chunksize=1)


if __name__ == "__main__":
    main()
