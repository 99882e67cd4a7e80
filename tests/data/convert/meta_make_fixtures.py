#!/usr/bin/python3
"""Writes the fixtures of the orientation and colour profile tests next to
this script, each made by Pillow (whose ImageCms makes the sRGB profile):

  meta_orient{1..8}.png   5 x 3 stored pixels, an eXIf chunk with that
                          orientation, no profile
  meta_orient6_icc.jpg    8 x 4 stored pixels, EXIF orientation 6 (APP1),
                          the sRGB profile (APP2); quality 95
  meta_orient6_icc.png    the same 8 x 4 pixels, eXIf 6 and iCCP
  meta_orient6_icc.webp   the same, lossless, EXIF and ICCP chunks
  meta_orient6_icc.tif    the same, orientation tag 6 and the ICC tag
  meta_icc_other.png      8 x 4 pixels with a second RGB profile: the sRGB
                          one with another creation date

The tests compare our decoding with Pillow's after ImageOps.exif_transpose,
and the profiles in our slices with the sources'.

Run with /usr/bin/python3.
"""

import os

from PIL import Image, ImageCms

HERE = os.path.dirname(os.path.abspath(__file__))


def pattern(w, h):
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 53 + y * 7) & 255, (x * 3 + y * 91) & 255, (x * x * 9 + y * 29) & 255)
                for y in range(h) for x in range(w)])
    return im


def exif(orientation):
    e = Image.Exif()
    e[0x0112] = orientation
    return e.tobytes()


def main():
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    small = pattern(5, 3)
    for o in range(1, 9):
        small.save(os.path.join(HERE, "meta_orient%d.png" % o), exif=exif(o))
    im = pattern(8, 4)
    im.save(os.path.join(HERE, "meta_orient6_icc.jpg"), quality=95, exif=exif(6),
            icc_profile=srgb)
    im.save(os.path.join(HERE, "meta_orient6_icc.png"), exif=exif(6), icc_profile=srgb)
    im.save(os.path.join(HERE, "meta_orient6_icc.webp"), lossless=True, exif=exif(6),
            icc_profile=srgb)
    im.save(os.path.join(HERE, "meta_orient6_icc.tif"), tiffinfo={274: 6}, icc_profile=srgb)
    other = bytearray(srgb)
    other[24:26] = (1999).to_bytes(2, "big")  # the header's creation year
    im.save(os.path.join(HERE, "meta_icc_other.png"), icc_profile=bytes(other))


if __name__ == "__main__":
    main()
