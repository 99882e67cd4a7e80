#!/usr/bin/python3
"""Writes the JPEG reader's fixtures (jpeg_*.jpg) next to this script with
Pillow, an encoder that is not ours. The pictures are smooth, so lossy coding
stays close to them; the tests compute them again
(tests/convert/png_jpeg_tiff_support.h), for W x H = 32 x 24:

  smooth(x, y) = (x*255 // (W-1), y*255 // (H-1), (x+y)*255 // (W+H-2))
  smooth_grey(x, y) = (x*255 // (W-1) + y*255 // (H-1)) // 2

Run with /usr/bin/python3 (Pillow).
"""

import os

from PIL import Image

W, H = 32, 24
HERE = os.path.dirname(os.path.abspath(__file__))


def smooth(x, y):
    return (x * 255 // (W - 1), y * 255 // (H - 1), (x + y) * 255 // (W + H - 2))


def smooth_grey(x, y):
    return (x * 255 // (W - 1) + y * 255 // (H - 1)) // 2


def main():
    rgb = Image.new("RGB", (W, H))
    rgb.putdata([smooth(x, y) for y in range(H) for x in range(W)])
    grey = Image.new("L", (W, H))
    grey.putdata([smooth_grey(x, y) for y in range(H) for x in range(W)])
    path = lambda name: os.path.join(HERE, name)
    rgb.save(path("jpeg_rgb.jpg"), quality=95, subsampling=0)
    rgb.save(path("jpeg_rgb_420.jpg"), quality=95, subsampling=2)
    rgb.save(path("jpeg_rgb_progressive.jpg"), quality=95, subsampling=0, progressive=True)
    grey.save(path("jpeg_grey.jpg"), quality=95)
    rgb.convert("CMYK").save(path("jpeg_cmyk.jpg"), quality=95)
    # Truncated inside the entropy-coded data (libjpeg would warn and fill the
    # rest with grey) and inside the header.
    with open(path("jpeg_rgb.jpg"), "rb") as f:
        data = f.read()
    with open(path("jpeg_rgb_truncated_scan.jpg"), "wb") as f:
        f.write(data[: len(data) * 3 // 4])
    sos = data.index(b"\xff\xda")
    with open(path("jpeg_rgb_truncated_header.jpg"), "wb") as f:
        f.write(data[: sos // 2])


if __name__ == "__main__":
    main()
