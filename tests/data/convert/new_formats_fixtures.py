#!/usr/bin/python3
"""Writes the fixtures of the WebP, GIF, HEIF, PNM and SGI readers next to
this script, each made by an encoder that is not ours: cwebp, img2webp and
Pillow (WebP), Pillow and ImageMagick (GIF), heif-enc (HEIC, AVIF), netpbm
(PNM) and Pillow and ImageMagick (SGI). The tests decode every file with
an independent decoder and compare. The pictures are the patterns of
tests/convert/png_jpeg_tiff_support.h on 13 x 7 pixels:

  rgb(x, y)   = ((x*29 + y*7) & 255, (x*3 + y*41) & 255, (x*x + y*13) & 255)
  grey(x, y)  = (x*17 + y*5) & 255
  alpha(x, y) = (x*11 + y*23 + 40) & 255

One HEIC file gets an irot (90 degrees anticlockwise) and an imir property
added to its primary image here, since heif-enc writes none.

Run with /usr/bin/python3 (Pillow); needs cwebp, img2webp, heif-enc, netpbm
and ImageMagick's convert.
"""

import os
import struct
import subprocess
import tempfile

from PIL import Image

W, H = 13, 7
HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(x, y):
    return ((x * 29 + y * 7) & 255, (x * 3 + y * 41) & 255, (x * x + y * 13) & 255)


def grey(x, y):
    return (x * 17 + y * 5) & 255


def alpha(x, y):
    return (x * 11 + y * 23 + 40) & 255


def picture(mode, fn, w=W, h=H):
    im = Image.new(mode, (w, h))
    im.putdata([fn(x, y) for y in range(h) for x in range(w)])
    return im


RGB = picture("RGB", rgb)
RGBA = picture("RGBA", lambda x, y: rgb(x, y) + (alpha(x, y),))
GREY = picture("L", grey)
# Smooth pictures for lossy coders.
SMOOTH = picture("RGB", lambda x, y: (x * 255 // (W - 1), y * 255 // (H - 1), (x + y) * 255 // (W + H - 2)))
SMOOTH_A = picture("RGBA", lambda x, y: (x * 255 // (W - 1), y * 255 // (H - 1), 128, 255 if x < 6 else 60))


def out(name):
    return os.path.join(HERE, name)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def webp(tmp):
    RGB.save(os.path.join(tmp, "rgb.png"))
    RGBA.save(os.path.join(tmp, "rgba.png"))
    SMOOTH.save(os.path.join(tmp, "smooth.png"))
    SMOOTH_A.save(os.path.join(tmp, "smooth_a.png"))
    run("cwebp", "-quiet", "-q", "80", os.path.join(tmp, "smooth.png"), "-o", out("webp_lossy.webp"))
    run("cwebp", "-quiet", "-q", "80", os.path.join(tmp, "smooth_a.png"), "-o", out("webp_lossy_alpha.webp"))
    run("cwebp", "-quiet", "-lossless", os.path.join(tmp, "rgb.png"), "-o", out("webp_lossless.webp"))
    run("cwebp", "-quiet", "-lossless", "-exact", os.path.join(tmp, "rgba.png"), "-o",
        out("webp_lossless_alpha.webp"))
    # Animated: three frames, the first the pattern; then a frame of another size.
    frames = [RGB, picture("RGB", lambda x, y: (255 - x, 0, y)), picture("RGB", lambda x, y: (0, 9 * x, 0))]
    frames[0].save(out("webp_animated.webp"), save_all=True, append_images=frames[1:], lossless=True,
                   duration=100)
    for i, f in enumerate(frames):
        f.save(os.path.join(tmp, "f%d.png" % i))
    run("img2webp", "-lossless", os.path.join(tmp, "f0.png"), "-lossy", os.path.join(tmp, "f1.png"),
        os.path.join(tmp, "f2.png"), "-o", out("webp_animated_img2webp.webp"))
    # Animated with alpha, the first frame smaller than the canvas at an offset.
    RGBA.crop((0, 0, 6, 4)).save(os.path.join(tmp, "part.png"))
    run("cwebp", "-quiet", "-lossless", "-exact", os.path.join(tmp, "part.png"), "-o",
        os.path.join(tmp, "part.webp"))
    run("cwebp", "-quiet", "-lossless", os.path.join(tmp, "f1.png"), "-o", os.path.join(tmp, "f1.webp"))
    run("webpmux", "-frame", os.path.join(tmp, "part.webp"), "+100+4+2", "-frame",
        os.path.join(tmp, "f1.webp"), "+100+0+0", "-loop", "0", "-o", out("webp_animated_offset_alpha.webp"))


def gif(tmp):
    pal = RGB.quantize(64)
    pal.save(out("gif_palette.gif"), interlace=False)
    # Pillow interlaces no picture under 16 rows: ImageMagick does.
    pal.save(os.path.join(tmp, "pal.gif"))
    run("convert", os.path.join(tmp, "pal.gif"), "-interlace", "GIF", out("gif_palette_interlaced.gif"))
    # Transparency: index 0 transparent.
    pal.save(out("gif_transparent.gif"), transparency=0, interlace=False)
    # Animated, first frame the quantized pattern.
    other = picture("RGB", lambda x, y: (255 - x, 0, y)).quantize(16)
    pal.save(out("gif_animated.gif"), save_all=True, append_images=[other, pal], duration=50, loop=0)
    # A frame smaller than the screen, at an offset (ImageMagick's -page).
    RGB.quantize(64).crop((0, 0, 9, 4)).save(os.path.join(tmp, "part.png"))
    run("convert", "-page", "13x7+3+2", os.path.join(tmp, "part.png"), out("gif_offset_frame.gif"))


def heif(tmp):
    RGB.save(os.path.join(tmp, "rgb.png"))
    SMOOTH_A.save(os.path.join(tmp, "smooth_a.png"))
    SMOOTH.save(os.path.join(tmp, "smooth.png"))
    run("heif-enc", "-q", "90", os.path.join(tmp, "smooth.png"), "-o", out("heif_rgb.heic"))
    run("heif-enc", "-A", "-q", "90", os.path.join(tmp, "smooth_a.png"), "-o", out("heif_alpha.avif"))
    run("heif-enc", "-q", "90", os.path.join(tmp, "smooth.png"), "-o", os.path.join(tmp, "plain.heic"))
    with open(os.path.join(tmp, "plain.heic"), "rb") as f:
        data = f.read()
    with open(out("heif_irot_imir.heic"), "wb") as f:
        f.write(add_transforms(data, [b"irot" + bytes([1]), b"imir" + bytes([1])]))


# ---- ISOBMFF: add transform properties to the primary item -------------------

def boxes(data, start, end):
    at = start
    while at < end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, at, size
        at += size


def add_transforms(data, bodies):
    """bodies: property boxes' type + payload (full boxes' version/flags left
    to the payload). Appends them to ipco, associates them with the primary
    item in ipma, grows the enclosing boxes and moves iloc's file offsets."""
    meta_kind, meta_at, meta_size = [b for b in boxes(data, 0, len(data)) if b[0] == b"meta"][0]
    props = b"".join(struct.pack(">I", 4 + len(b)) + b for b in bodies)
    grow = len(props)
    children = list(boxes(data, meta_at + 12, meta_at + meta_size))
    pitm = [c for c in children if c[0] == b"pitm"][0]
    primary = struct.unpack(">H", data[pitm[1] + 12:pitm[1] + 14])[0]
    iprp = [c for c in children if c[0] == b"iprp"][0]
    ipco, ipma = None, None
    for kind, at, size in boxes(data, iprp[1] + 8, iprp[1] + iprp[2]):
        if kind == b"ipco":
            ipco = (at, size)
        if kind == b"ipma":
            ipma = (at, size)
    count = len(list(boxes(data, ipco[0] + 8, ipco[0] + ipco[1])))
    # ipma version 0, flags 0 assumed: 16-bit item ids, 1-byte associations.
    assert data[ipma[0] + 8] == 0 and data[ipma[0] + 11] & 1 == 0
    body = bytearray(data[ipma[0] + 12:ipma[0] + ipma[1]])
    entries = struct.unpack(">I", body[:4])[0]
    at = 4
    for _ in range(entries):
        item, n = struct.unpack(">HB", body[at:at + 3])
        if item == primary:
            body[at + 2] = n + len(bodies)
            body[at + 3 + n:at + 3 + n] = bytes(0x80 | (count + 1 + i) for i in range(len(bodies)))
            grow += len(bodies)
            break
        at += 3 + n
    new_ipma = struct.pack(">I4s", 12 + len(body), b"ipma") + data[ipma[0] + 8:ipma[0] + 12] + bytes(body)
    new_ipco = struct.pack(">I4s", ipco[1] + len(props), b"ipco") + data[ipco[0] + 8:ipco[0] + ipco[1]] + props
    iprp_body = bytearray()
    for kind, at, size in boxes(data, iprp[1] + 8, iprp[1] + iprp[2]):
        iprp_body += new_ipco if kind == b"ipco" else new_ipma if kind == b"ipma" else data[at:at + size]
    new_iprp = struct.pack(">I4s", 8 + len(iprp_body), b"iprp") + iprp_body
    meta_body = bytearray()
    for kind, at, size in children:
        if kind == b"iprp":
            meta_body += new_iprp
        elif kind == b"iloc":
            meta_body += move_iloc(data[at:at + size], grow)
        else:
            meta_body += data[at:at + size]
    new_meta = struct.pack(">I4s", 12 + len(meta_body), b"meta") + data[meta_at + 8:meta_at + 12] + meta_body
    return data[:meta_at] + new_meta + data[meta_at + meta_size:]


def move_iloc(box, grow):
    b = bytearray(box)
    version = b[8]
    offset_size, length_size = b[12] >> 4, b[12] & 15
    base_size, index_size = b[13] >> 4, (b[13] & 15) if version in (1, 2) else 0
    at = 14
    items = struct.unpack(">H" if version < 2 else ">I", b[at:at + (2 if version < 2 else 4)])[0]
    at += 2 if version < 2 else 4

    def get(n):
        return int.from_bytes(b[at:at + n], "big") if n else 0

    for _ in range(items):
        at += 2 if version < 2 else 4
        in_file = True
        if version in (1, 2):
            in_file = b[at + 1] & 15 == 0  # construction method 0: offsets in the file
            at += 2
        at += 2  # data reference index
        base = get(base_size)
        if base and in_file:
            b[at:at + base_size] = (base + grow).to_bytes(base_size, "big")
        at += base_size
        extents = struct.unpack(">H", b[at:at + 2])[0]
        at += 2
        for _ in range(extents):
            at += index_size
            if not base and in_file:
                b[at:at + offset_size] = (get(offset_size) + grow).to_bytes(offset_size, "big")
            at += offset_size + length_size
    return bytes(b)


def pnm(tmp):
    RGB.save(os.path.join(tmp, "rgb.ppm"))
    GREY.save(os.path.join(tmp, "grey.pgm"))
    GREY.point(lambda v: 255 if v >= 128 else 0).convert("1").save(os.path.join(tmp, "bits.pbm"))
    ppm, pgm, pbm = (os.path.join(tmp, n) for n in ("rgb.ppm", "grey.pgm", "bits.pbm"))

    def shell(cmd, name):
        subprocess.run(cmd + " > '%s'" % out(name), shell=True, check=True, stderr=subprocess.DEVNULL)

    shell("pnmtoplainpnm '%s'" % pbm, "pnm_p1.pbm")
    shell("pnmtoplainpnm '%s'" % pgm, "pnm_p2.pgm")
    shell("pnmtoplainpnm '%s'" % ppm, "pnm_p3.ppm")
    shell("cat '%s'" % pbm, "pnm_p4.pbm")
    shell("cat '%s'" % pgm, "pnm_p5.pgm")
    shell("cat '%s'" % ppm, "pnm_p6.ppm")
    shell("pamdepth 15 '%s'" % ppm, "pnm_p6_maxval15.ppm")
    shell("pamdepth 1000 '%s'" % ppm, "pnm_p6_maxval1000.ppm")
    shell("pamdepth 100 '%s' | pnmtoplainpnm" % pgm, "pnm_p2_maxval100.pgm")
    shell("pamdepth 65535 '%s'" % pgm, "pnm_p5_maxval65535.pgm")
    # Comments wherever the header allows them.
    with open(ppm, "rb") as f:
        raw = f.read()
    pixels = raw[-W * H * 3:]
    with open(out("pnm_p6_comments.ppm"), "wb") as f:
        f.write(b"P6 # a comment after the magic\n#another\n13\t# width\n7 255\n" + pixels)


def sgi(tmp):
    RGB.save(out("sgi_rgb_verbatim.sgi"))
    GREY.save(out("sgi_grey_verbatim.sgi"))
    RGBA.save(out("sgi_rgba_verbatim.sgi"))
    for name, im in (("rgb", RGB), ("grey", GREY), ("rgba", RGBA)):
        # A picture with runs, so the run-length coder has repeats to find.
        runs = im.resize((W, H), Image.NEAREST).copy()
        px = runs.load()
        for x in range(2, 9):
            px[x, 3] = px[1, 3]
        runs.save(os.path.join(tmp, name + ".png"))
        run("convert", os.path.join(tmp, name + ".png"), "-compress", "RLE", "sgi:" + out("sgi_%s_rle.sgi" % name))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        webp(tmp)
        gif(tmp)
        heif(tmp)
        pnm(tmp)
        sgi(tmp)


if __name__ == "__main__":
    main()
