"""What a Pillow user writes to slice images: crop each row (and column),
optionally mirror and grey, save.

Usage: slice_pillow.py OUT ROWS COLS FORMAT QUALITY MIRROR GREY FILE...
"""
import os
import sys

from PIL import Image, ImageOps


def main():
    out, rows, cols, fmt, quality, mirror, grey = sys.argv[1:8]
    rows, cols, quality = int(rows), int(cols), int(quality)
    for path in sys.argv[8:]:
        base = os.path.basename(path).split(".")[0]
        image = Image.open(path)
        image.load()
        width, height = image.size
        for j in range(rows):
            top, bottom = height * j // rows, height * (j + 1) // rows
            for k in range(cols):
                left, right = width * k // cols, width * (k + 1) // cols
                piece = image.crop((left, top, right, bottom))
                if mirror == "1":
                    piece = ImageOps.mirror(piece)
                if grey == "1":
                    piece = piece.convert("L")
                name = os.path.join(out, "%s_%d_%d.%s" % (base, j + 1, k + 1, fmt))
                if fmt == "jpg":
                    piece.save(name, quality=quality)
                else:
                    piece.save(name)


if __name__ == "__main__":
    main()
