#!/usr/bin/python3
"""Writes the XMP orientation fixtures next to this script, made by Pillow:

  meta_xmp_orient6.webp   8 x 4 stored pixels, lossless, an XMP chunk whose
                          tiff:Orientation is 6 (attribute form), no EXIF
  meta_xmp_orient6.tif    the same pixels, the XMP packet in the XMLPacket
                          tag (element form), no Orientation tag

meta_xmp_orient3_exiftool.png is Pillow's Tests/images file
xmp_tags_orientation_exiftool.png (an iTXt packet written by exiftool).
The tests compare our decoding with Pillow's after ImageOps.exif_transpose.

Run with /usr/bin/python3.
"""

import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

PACKET = (
    '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
    '<x:xmpmeta xmlns:x="adobe:ns:meta/">\n'
    ' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
    '  <rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"%s>%s'
    '</rdf:Description>\n'
    ' </rdf:RDF>\n'
    '</x:xmpmeta>\n'
    '<?xpacket end="w"?>')


def pattern(w, h):
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 53 + y * 7) & 255, (x * 3 + y * 91) & 255, (x * x * 9 + y * 29) & 255)
                for y in range(h) for x in range(w)])
    return im


def main():
    im = pattern(8, 4)
    attribute = (PACKET % (' tiff:Orientation="6"', '')).encode()
    element = (PACKET % ('', '<tiff:Orientation>6</tiff:Orientation>')).encode()
    im.save(os.path.join(HERE, "meta_xmp_orient6.webp"), lossless=True, xmp=attribute)
    im.save(os.path.join(HERE, "meta_xmp_orient6.tif"), tiffinfo={700: element})


if __name__ == "__main__":
    main()
