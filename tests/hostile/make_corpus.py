#!/usr/bin/python3
"""Writes the hostile-input corpus into tests/data/hostile/.

Every file directly in that folder is one that no reader may accept: the
conversion kit must answer "undecodable" (and the command line a failure exit
code with a one-line reason) without crashing, hanging or running out of
memory. The files in names/ are valid little pictures whose names are the
hostile part (spaces, quotes, ";", Chinese characters, shell syntax): they
must convert and slice like any other file.

The malformed files are written byte by byte so that every header field is
under control; Pillow (run this with /usr/bin/python3) only encodes the JPEG
seeds. Photo CD files are at least 1 MiB and are therefore made by the tests
at run time instead of being kept here.

Usage: tests/hostile/make_corpus.py [OUTPUT_DIR]
"""

import io
import os
import shutil
import struct
import sys
import zlib

from PIL import Image

W, H = 37, 23  # odd sizes: row padding and odd-width PCX lines show up


# --------------------------------------------------------------------------
# The base picture: a gradient with a few hard edges.

def base_rgb(w=W, h=H):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            r = (x * 255) // max(1, w - 1)
            g = (y * 255) // max(1, h - 1)
            b = 255 if (x // 4 + y // 4) % 2 else 40
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return rows


def base_grey(w=W, h=H):
    return [bytes(((x * 7 + y * 11) & 0xFF) for x in range(w)) for y in range(h)]


def pil_image(w=W, h=H):
    return Image.frombytes("RGB", (w, h), b"".join(base_rgb(w, h)))


# --------------------------------------------------------------------------
# PNG

def png_chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def png_ihdr(w, h, depth, ctype, interlace=0):
    return png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))


PNG_SIG = b"\x89PNG\r\n\x1a\n"


def png_file(w, h, depth, ctype, raw_rows, extra=b"", interlace=0):
    data = b"".join(b"\x00" + r for r in raw_rows)
    return (PNG_SIG + png_ihdr(w, h, depth, ctype, interlace) + extra +
            png_chunk(b"IDAT", zlib.compress(data, 9)) + png_chunk(b"IEND", b""))


def zero_rows_stream(row_bytes, budget):
    """A zlib stream of filter-0 rows of zeros, cut (sync-flushed, never
    finished) once the compressed output reaches `budget` bytes."""
    comp = zlib.compressobj(9)
    out = bytearray()
    row = b"\x00" * (row_bytes + 1)
    while len(out) < budget:
        out += comp.compress(row * 64)
    out += comp.flush(zlib.Z_SYNC_FLUSH)
    return bytes(out)


def png_rgb_valid():
    return png_file(W, H, 8, 2, base_rgb())


def png_16bit(ctype, channels):
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            for c in range(channels):
                row += struct.pack(">H", (x * 1771 + y * 313 + c * 9000) & 0xFFFF)
        rows.append(bytes(row))
    return png_file(W, H, 16, ctype, rows)


# --------------------------------------------------------------------------
# BMP

def bmp_file(w, h, rows_bottom_up=None, bits=24, compression=0, off_bits=None,
             header_size=40, data=None, palette=b"", file_size=None):
    if data is None:
        stride = ((w * bits + 31) // 32) * 4
        data = b"".join(r.ljust(stride, b"\x00") for r in rows_bottom_up)
    if off_bits is None:
        off_bits = 14 + header_size + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, 0, 0, 0, 0, 0)
    if header_size != 40:
        info = struct.pack("<I", header_size) + info[4:]
    body = info + palette + data
    size = 14 + len(body) if file_size is None else file_size
    return b"BM" + struct.pack("<IHHI", size & 0xFFFFFFFF, 0, 0, off_bits & 0xFFFFFFFF) + body


def bgr_rows_bottom_up(rows):
    out = []
    for r in reversed(rows):
        px = bytearray()
        for x in range(0, len(r), 3):
            px += bytes((r[x + 2], r[x + 1], r[x]))
        out.append(bytes(px))
    return out


def bmp_valid():
    return bmp_file(W, H, bgr_rows_bottom_up(base_rgb()))


def bmp_os2(w, h, data):
    info = struct.pack("<IHHHH", 12, w & 0xFFFF, h & 0xFFFF, 1, 24)
    return b"BM" + struct.pack("<IHHI", 26 + len(data), 0, 0, 26) + info + data


# --------------------------------------------------------------------------
# TIFF (classic, little-endian)

SHORT, LONG, RATIONAL = 3, 4, 5


def tiff_file(w, h, strips, spp=3, bps=8, photometric=2, compression=1,
              rows_per_strip=None, extra_tags=(), strip_offsets=None,
              strip_counts=None, byte_counts_type=LONG):
    """strips: list of byte strings, stored one after the other after the
    header. strip_offsets / strip_counts override the computed tables."""
    if rows_per_strip is None:
        rows_per_strip = h
    out = bytearray(b"II*\x00" + struct.pack("<I", 0))
    offsets, counts = [], []
    for s in strips:
        offsets.append(len(out))
        counts.append(len(s))
        out += s
        if len(out) % 2:
            out += b"\x00"
    if strip_offsets is not None:
        offsets = strip_offsets
    if strip_counts is not None:
        counts = strip_counts

    tags = []  # (tag, type, count, values-bytes)

    def add(tag, typ, values):
        fmt = {SHORT: "<H", LONG: "<I"}[typ]
        tags.append((tag, typ, len(values), b"".join(struct.pack(fmt, v) for v in values)))

    add(256, LONG, [w])
    add(257, LONG, [h])
    add(258, SHORT, [bps] * spp)
    add(259, SHORT, [compression])
    add(262, SHORT, [photometric])
    add(273, LONG, offsets)
    add(277, SHORT, [spp])
    add(278, LONG, [rows_per_strip])
    add(279, byte_counts_type, counts)
    add(284, SHORT, [1])
    for t in extra_tags:
        add(*t)
    tags.sort(key=lambda t: t[0])

    # Out-of-line values first, then the directory.
    entries = []
    for tag, typ, count, raw in tags:
        if len(raw) <= 4:
            entries.append((tag, typ, count, raw.ljust(4, b"\x00")))
        else:
            pos = len(out)
            out += raw
            if len(out) % 2:
                out += b"\x00"
            entries.append((tag, typ, count, struct.pack("<I", pos)))
    ifd = len(out)
    out += struct.pack("<H", len(entries))
    for tag, typ, count, val in entries:
        out += struct.pack("<HHI", tag, typ, count) + val
    out += struct.pack("<I", 0)
    out[4:8] = struct.pack("<I", ifd)
    return bytes(out)


def tiff_valid():
    return tiff_file(W, H, [b"".join(base_rgb())])


def tiff_tiny_strips(w, h, rows_per_strip):
    n = (h + rows_per_strip - 1) // rows_per_strip
    tiny = bytes(range(16))
    return tiff_file(w, h, [tiny], rows_per_strip=rows_per_strip,
                     strip_offsets=[8] * n, strip_counts=[len(tiny)] * n)


def g4_strips(w, h, dotted):
    """A bilevel picture coded as CCITT group 4 by libtiff (through Pillow):
    (rows per strip, [strip bytes...])."""
    im = Image.new("1", (w, h), 1)
    if dotted:
        px = im.load()
        for y in range(h):
            for x in range((y * 7) % 50, w, 50):
                px[x, y] = 0
    buf = io.BytesIO()
    im.save(buf, "TIFF", compression="group4")
    data = buf.getvalue()
    tags = Image.open(io.BytesIO(data)).tag_v2
    return tags[278], [data[o:o + n] for o, n in zip(tags[273], tags[279])]


# --------------------------------------------------------------------------
# PCX

def pcx_header(xmin, ymin, xmax, ymax, bpp, planes, bpl):
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = 10, 5, 1, bpp
    struct.pack_into("<HHHHHH", h, 4, xmin, ymin, xmax, ymax, 300, 300)
    h[65] = planes
    struct.pack_into("<HH", h, 66, bpl, 1)
    return bytes(h)


def pcx_rle(line):
    out = bytearray()
    p = 0
    while p < len(line):
        c = line[p]
        n = 1
        while p + n < len(line) and n < 63 and line[p + n] == c:
            n += 1
        if n >= 2 or c >= 0xC0:
            out += bytes((0xC0 + n, c))
        else:
            out.append(c)
        p += n
    return bytes(out)


def pcx8_palette():
    return b"\x0c" + b"".join(bytes((i, 255 - i, (i * 3) & 0xFF)) for i in range(256))


def pcx8_data(w=W, h=H):
    bpl = w + (w & 1)
    return b"".join(pcx_rle(r.ljust(bpl, b"\x00")) for r in base_grey(w, h))


def pcx8_valid():
    bpl = W + (W & 1)
    return pcx_header(0, 0, W - 1, H - 1, 8, 1, bpl) + pcx8_data() + pcx8_palette()


def pcx24_valid():
    bpl = W + (W & 1)
    data = bytearray()
    for r in base_rgb():
        line = b"".join(bytes(r[c::3]).ljust(bpl, b"\x00") for c in range(3))
        data += pcx_rle(line)
    return pcx_header(0, 0, W - 1, H - 1, 8, 3, bpl) + bytes(data)


# --------------------------------------------------------------------------
# JPEG

def jpeg_bytes(img, **kw):
    buf = io.BytesIO()
    img.save(buf, "JPEG", **kw)
    return buf.getvalue()


def jpeg_marker(data, code):
    """Offset of the first marker FF code at a segment boundary."""
    p = 2
    while p + 4 <= len(data):
        if data[p] != 0xFF:
            raise ValueError("not at a marker")
        m = data[p + 1]
        if m == code:
            return p
        if m == 0xDA:
            break
        p += 2 + struct.unpack(">H", data[p + 2:p + 4])[0]
    raise ValueError("marker %02x not found" % code)


def jpeg_sof(data):
    for code in (0xC0, 0xC1, 0xC2):
        try:
            return jpeg_marker(data, code)
        except ValueError:
            pass
    raise ValueError("no SOF")


def jpeg_with_size(data, w, h):
    p = jpeg_sof(data)
    b = bytearray(data)
    struct.pack_into(">HH", b, p + 5, h, w)
    return bytes(b)


# --------------------------------------------------------------------------
# The corpus

# --------------------------------------------------------------------------
# WebP, GIF, HEIF, PNM, SGI, PIC

def riff_chunk(kind, data):
    pad = b"\x00" if len(data) & 1 else b""
    return kind + struct.pack("<I", len(data)) + data + pad


def riff_webp(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def webp_bytes(img, **kw):
    buf = io.BytesIO()
    img.save(buf, "WEBP", **kw)
    return buf.getvalue()


def webp_vp8x(w, h, flags, chunks):
    vp8x = struct.pack("<I", flags) + (w - 1).to_bytes(3, "little") + (h - 1).to_bytes(3, "little")
    return riff_webp([riff_chunk(b"VP8X", vp8x)] + chunks)


def webp_many_frames(count):
    """An animation of count frames, each the same tiny lossless picture; the
    file is cut in its last frame."""
    frame = webp_bytes(Image.new("RGB", (4, 4), (9, 80, 200)), lossless=True)
    vp8l = frame[12:]  # the VP8L chunk
    anmf = riff_chunk(b"ANMF", b"\x00" * 6 + (3).to_bytes(3, "little") * 2 +
                      (100).to_bytes(3, "little") + b"\x00" + vp8l)
    anim = riff_chunk(b"ANIM", b"\x00\x00\x00\x00\x00\x00")
    data = webp_vp8x(4, 4, 0x02, [anim] + [anmf] * count)
    return data[:len(data) - 5]


def gif_bytes(img, **kw):
    buf = io.BytesIO()
    img.save(buf, "GIF", **kw)
    return buf.getvalue()


def gif_screen(w, h, frame_w, frame_h, lzw=b"\x02\x02\x44\x01\x00", extensions=b""):
    """A GIF with a 2-colour global table and one frame whose data are lzw."""
    head = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    desc = b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0)
    return head + extensions + desc + lzw + b"\x3b"


def sgi_header(storage, w, h, z, bpc=1):
    h_ = bytearray(512)
    struct.pack_into(">HBBHHHH", h_, 0, 474, storage, bpc, 3, w, h, z)
    struct.pack_into(">II", h_, 12, 0, 255)
    return bytes(h_)


def pic_header(w, h):
    h_ = bytearray(104)
    struct.pack_into(">I", h_, 0, 0x5380F634)
    h_[88:92] = b"PICT"
    struct.pack_into(">HHfHH", h_, 92, w, h, 1.0, 3, 0)
    return bytes(h_)


def convert_fixture(name):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "data", "convert", name), "rb") as fh:
        return fh.read()


def cuts(f, prefix, ext, data, points):
    for p in points:
        f["%s_trunc_%d.%s" % (prefix, p, ext)] = data[:p]


def new_format_files(f):
    img = pil_image()
    lossy = webp_bytes(img, quality=80)
    lossless = webp_bytes(img, lossless=True)
    cuts(f, "webp_lossy", "webp", lossy, (12, 20, 30, len(lossy) // 2, len(lossy) - 1))
    cuts(f, "webp_lossless", "webp", lossless, (25, len(lossless) // 2, len(lossless) - 1))
    f["webp_vp8x_16383x16383_no_image.webp"] = webp_vp8x(16383, 16383, 0, [])
    f["webp_vp8x_16384x16384_tiny.webp"] = webp_vp8x(16384, 16384, 0, [lossless[12:]])
    f["webp_vp8x_alpha_chunk_only.webp"] = webp_vp8x(W, H, 0x10, [riff_chunk(b"ALPH", b"\x01" * 50)])
    f["webp_4000_frames_last_cut.webp"] = webp_many_frames(4000)
    f["webp_riff_size_huge.webp"] = b"RIFF\xff\xff\xff\xffWEBP" + lossy[12:]

    gif = gif_bytes(img.quantize(64))
    cuts(f, "gif", "gif", gif, (6, 12, 13, 100, len(gif) // 2, len(gif) - 3))
    f["gif_screen_65535x65535_frame_1x1.gif"] = gif_screen(65535, 65535, 1, 1)
    f["gif_frame_65535x65535.gif"] = gif_screen(1, 1, 65535, 65535)
    f["gif_frame_65535x65535_no_table.gif"] = (b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0) +
                                               b"\x2c" + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) +
                                               b"\x02\x02\x44\x01\x00\x3b")
    f["gif_lzw_code_size_12.gif"] = gif_screen(W, H, W, H, lzw=b"\x0c\x05\xff\xff\xff\xff\xff\x00")
    f["gif_lzw_garbage.gif"] = gif_screen(W, H, W, H, lzw=b"\x02\x20" + bytes((i * 77) & 0xFF for i in range(32)) + b"\x00")
    gce = b"\x21\xf9\x04\x01\x0a\x00\x00\x00"
    f["gif_5000_extensions_then_cut.gif"] = gif_screen(W, H, W, H, extensions=gce * 5000)[:-4]
    f["gif_no_image.gif"] = gif[:13 + 3 * 64] + b"\x3b"

    heic = convert_fixture("heif_rgb.heic")
    avif = convert_fixture("heif_alpha.avif")
    cuts(f, "heic", "heic", heic, (12, 40, len(heic) // 2, len(heic) - 10))
    cuts(f, "avif", "avif", avif, (24, len(avif) // 2, len(avif) - 10))
    broken = bytearray(heic)
    for i in range(len(broken) - 200, len(broken)):
        broken[i] ^= 0x5A
    f["heic_data_garbled.heic"] = bytes(broken)

    ppm = b"P6\n%d %d\n255\n" % (W, H) + b"".join(base_rgb())
    cuts(f, "pnm_p6", "ppm", ppm, (2, 9, len(ppm) // 2, len(ppm) - 1))
    f["pnm_p6_2000000000_square.ppm"] = b"P6 2000000000 2000000000 255\n" + bytes(64)
    f["pnm_p3_65535_square.ppm"] = b"P3 65535 65535 255\n" + b"1 " * 100
    f["pnm_p4_width_4294967295.pbm"] = b"P4 4294967295 1\n" + bytes(64)
    f["pnm_maxval_70000.pgm"] = b"P5 2 2 70000\n" + bytes(8)
    f["pnm_maxval_0.pgm"] = b"P5 2 2 0\n" + bytes(4)
    f["pnm_p2_value_above_maxval.pgm"] = b"P2 2 1 10 3 11\n"
    f["pnm_comment_forever.pgm"] = b"P5 #" + b"x" * 100000

    sgi = sgi_header(0, W, H, 3) + bytes(W * H * 3)
    cuts(f, "sgi_verbatim", "sgi", sgi, (100, 512, 512 + W * H, len(sgi) - 1))
    f["sgi_65535x65535x4.sgi"] = sgi_header(0, 65535, 65535, 4) + bytes(64)
    f["sgi_rle_65535x65535x4.sgi"] = sgi_header(1, 65535, 65535, 4) + bytes(4096)
    f["sgi_rle_offsets_past_end.sgi"] = (sgi_header(1, W, 1, 1) + struct.pack(">I", 0x7FFFFFF0) +
                                         struct.pack(">I", 10) + bytes(10))
    f["sgi_rle_length_huge.sgi"] = (sgi_header(1, W, 1, 1) + struct.pack(">I", 520) +
                                    struct.pack(">I", 0xFFFFFFF0) + bytes(10))
    f["sgi_five_channels.sgi"] = sgi_header(0, W, H, 5) + bytes(W * H * 5)
    f["sgi_bpc_3.sgi"] = sgi_header(0, W, H, 3, bpc=3) + bytes(W * H * 9)

    pic = pic_header(W, H) + bytes((0, 8, 0, 0xE0)) + b"".join(base_rgb())
    cuts(f, "pic", "pic", pic, (50, 104, 108, len(pic) // 2, len(pic) - 1))
    f["pic_65535x65535_mixed_runs.pic"] = pic_header(65535, 65535) + bytes((0, 8, 2, 0xF0)) + b"\x80\xff\xff\x01\x02\x03\x04" * 8
    f["pic_65535x65535_uncompressed.pic"] = pic_header(65535, 65535) + bytes((0, 8, 0, 0xE0)) + bytes(300)
    f["pic_packet_chain_forever.pic"] = pic_header(W, H) + bytes((1, 8, 0, 0x80)) * 5000
    f["pic_run_past_row.pic"] = pic_header(2, 1) + bytes((0, 8, 1, 0xE0, 200, 1, 2, 3))


def hostile_files():
    f = {}

    # Not an image at all.
    f["empty.bin"] = b""
    f["one_byte.bin"] = b"\xff"
    f["text.txt"] = b"this is not a picture\n" * 4
    # PPM files are read: one cut in its pixels must fail.
    f["ppm_pixels_cut.ppm"] = ((b"P6\n%d %d\n255\n" % (W, H)) + b"".join(base_rgb()))[:-W]

    # JPEG.
    jpg = jpeg_bytes(pil_image(), quality=90)
    sos = jpeg_marker(jpg, 0xDA)
    f["jpeg_soi_only.jpg"] = jpg[:2]
    f["jpeg_trunc_in_tables.jpg"] = jpg[:12]
    f["jpeg_trunc_before_scan.jpg"] = jpg[:sos]
    f["jpeg_trunc_scan_start.jpg"] = jpg[:sos + 20]
    f["jpeg_trunc_scan_half.jpg"] = jpg[:(sos + len(jpg)) // 2]
    f["jpeg_trunc_scan_end.jpg"] = jpg[:len(jpg) - 12]
    prog = jpeg_bytes(pil_image(), quality=90, progressive=True)
    f["jpeg_progressive_trunc_half.jpg"] = prog[:len(prog) // 2]
    f["jpeg_zero_width.jpg"] = jpeg_with_size(jpg, 0, H)
    f["jpeg_zero_height.jpg"] = jpeg_with_size(jpg, W, 0)
    # Declared far beyond the data: over the kit's limit, and one within it
    # but over any sane memory budget.
    f["jpeg_65500x65500_tiny.jpg"] = jpeg_with_size(jpg, 65500, 65500)
    f["jpeg_20000x20000_tiny.jpg"] = jpeg_with_size(jpg, 20000, 20000)
    f["jpeg_progressive_20000x20000_tiny.jpg"] = jpeg_with_size(prog, 20000, 20000)
    cmyk = Image.frombytes("CMYK", (W, H), bytes((x * 5) & 0xFF for x in range(W * H * 4)))
    cmyk_jpg = jpeg_bytes(cmyk, quality=90)
    f["jpeg_cmyk_trunc_scan.jpg"] = cmyk_jpg[:len(cmyk_jpg) * 2 // 3]
    f["jpeg_cmyk_65500x65500_tiny.jpg"] = jpeg_with_size(cmyk_jpg, 65500, 65500)
    f["jpeg_cmyk_20000x20000_tiny.jpg"] = jpeg_with_size(cmyk_jpg, 20000, 20000)
    p12 = bytearray(jpg)
    p12[jpeg_sof(jpg) + 4] = 12
    f["jpeg_precision_12.jpg"] = bytes(p12)
    garbage = bytearray(jpg)
    for i in range(sos + 14, len(garbage) - 2):
        garbage[i] = 0xFF if i % 7 == 0 else (i * 37) & 0xFF
    f["jpeg_scan_garbage.jpg"] = bytes(garbage)

    # PNG.
    png = png_rgb_valid()
    idat = png.index(b"IDAT") - 4
    iend = png.index(b"IEND") - 4
    f["png_trunc_signature.png"] = png[:6]
    f["png_trunc_in_ihdr.png"] = png[:20]
    f["png_trunc_after_ihdr.png"] = png[:33]
    f["png_trunc_in_idat.png"] = png[:(idat + iend) // 2]
    f["png_trunc_before_iend.png"] = png[:iend]
    f["png_trunc_in_iend.png"] = png[:len(png) - 1]
    inter = png_file(W, H, 8, 2, base_rgb(), interlace=1)  # rows given plainly: bad data
    f["png_interlaced_bad_data.png"] = inter
    f["png_zero_width.png"] = png_file(0, H, 8, 0, [b""] * H)
    f["png_zero_height.png"] = png_file(W, 0, 8, 0, [])
    grey_rows = base_grey()
    f["png_ihdr_100000x100000.png"] = png_file(100000, 100000, 8, 0, grey_rows)
    # Zlib bombs: a few kilobytes of IDAT that would inflate to gigabytes. The
    # first is over the kit's 4 GiB limit; the second is inside it but far over
    # any sane memory budget.
    for side in (70000, 40000):
        stream = zero_rows_stream(side, 24 * 1024)
        f["png_bomb_%dx%d.png" % (side, side)] = (
            PNG_SIG + png_ihdr(side, side, 8, 0) + png_chunk(b"IDAT", stream) +
            png_chunk(b"IEND", b""))
    # 16-bit files are read; cut in their data, they must fail.
    for name, ctype, channels in (("grey", 0, 1), ("grey_alpha", 4, 2), ("rgb", 2, 3), ("rgba", 6, 4)):
        whole = png_16bit(ctype, channels)
        f["png_16bit_%s_cut_in_idat.png" % name] = whole[:len(whole) - 30]
    plte2 = png_chunk(b"PLTE", b"\x00\x00\x00\xff\xff\xff")
    idx_rows = [bytes(200 if (x + y) % 5 == 0 else x & 1 for x in range(W)) for y in range(H)]
    f["png_palette_index_beyond_table.png"] = png_file(W, H, 8, 3, idx_rows, extra=plte2)
    f["png_palette_missing.png"] = png_file(W, H, 8, 3, [bytes(W)] * H)
    bad = bytearray(png)
    bad[29] ^= 0xFF  # IHDR CRC
    f["png_bad_ihdr_crc.png"] = bytes(bad)
    f["png_bad_colour_type.png"] = png_file(W, H, 8, 1, grey_rows)
    f["png_bad_bit_depth.png"] = png_file(W, H, 5, 0, grey_rows)
    # A chunk declaring 0x3FFFFFFF bytes in a file of a few dozen: the
    # ancillary chunks the kit never uses, each refused before libpng
    # allocates for it.
    for kind in (b"tEXt", b"zTXt", b"iTXt", b"sCAL", b"pCAL", b"sPLT"):
        f["png_huge_%s_chunk.png" % kind.decode()] = (
            PNG_SIG + png_ihdr(1, 1, 8, 0) + struct.pack(">I", 0x3FFFFFFF) + kind +
            b"\x00" * 16)
    f["png_idat_not_zlib.png"] = (PNG_SIG + png_ihdr(W, H, 8, 0) +
                                  png_chunk(b"IDAT", b"\x12\x34" * 40) + png_chunk(b"IEND", b""))
    f["png_idat_length_huge.png"] = (PNG_SIG + png_ihdr(W, H, 8, 0) +
                                     struct.pack(">I", 0x7FFFFFF0) + b"IDAT" + b"\x78\x9c" * 8)
    f["png_no_idat.png"] = PNG_SIG + png_ihdr(W, H, 8, 0) + png_chunk(b"IEND", b"")
    short_rows = b"".join(b"\x00" + r for r in grey_rows[:3])
    f["png_idat_too_short.png"] = (PNG_SIG + png_ihdr(W, H, 8, 0) +
                                   png_chunk(b"IDAT", zlib.compress(short_rows)) +
                                   png_chunk(b"IEND", b""))

    # BMP.
    bmp = bmp_valid()
    f["bmp_trunc_2.bmp"] = bmp[:2]
    f["bmp_trunc_file_header.bmp"] = bmp[:14]
    f["bmp_trunc_info_header.bmp"] = bmp[:30]
    f["bmp_trunc_no_pixels.bmp"] = bmp[:54]
    f["bmp_trunc_half_pixels.bmp"] = bmp[:54 + (len(bmp) - 54) // 2]
    f["bmp_trunc_last_byte.bmp"] = bmp[:-1]
    rows = bgr_rows_bottom_up(base_rgb())
    f["bmp_zero_width.bmp"] = bmp_file(0, H, data=b"".join(rows))
    f["bmp_zero_height.bmp"] = bmp_file(W, 0, data=b"".join(rows))
    f["bmp_negative_width.bmp"] = bmp_file(-W, H, data=bmp[54:])
    f["bmp_width_2pow30.bmp"] = bmp_file(1 << 30, 1, data=bmp[54:])
    f["bmp_width_2pow30_height_4.bmp"] = bmp_file(1 << 30, 4, data=bmp[54:])
    f["bmp_negative_height_int_min.bmp"] = bmp_file(W, -(1 << 31), data=bmp[54:])
    f["bmp_negative_height_short_data.bmp"] = bmp_file(W, -H, data=bmp[54:54 + 5 * 112])
    f["bmp_height_beyond_data.bmp"] = bmp_file(W, 100000, data=bmp[54:])
    f["bmp_pixel_offset_past_end.bmp"] = bmp_file(W, H, rows, off_bits=100000)
    f["bmp_pixel_offset_ffffffff.bmp"] = bmp_file(W, H, rows, off_bits=0xFFFFFFFF)
    f["bmp_pixel_offset_zero.bmp"] = bmp_file(W, H, rows, off_bits=0)
    f["bmp_pixel_offset_inside_header.bmp"] = bmp_file(W, H, rows, off_bits=20)
    # Palettes, RLE and bit fields that lie.
    grey4 = b"".join(bytes((i, i, i, 0)) for i in (0, 85, 170, 255))
    f["bmp_8bit_index_beyond_palette.bmp"] = bmp_file(W, H, [bytes([200]) * W] * H, bits=8,
                                                      palette=grey4)
    pal8 = bmp_file(W, H, [bytes(W)] * H, bits=8, palette=grey4)
    f["bmp_8bit_palette_0x12341234_colours.bmp"] = pal8[:46] + struct.pack("<I", 0x12341234) + pal8[50:]
    f["bmp_1bit_width_2pow30.bmp"] = bmp_file(1 << 30, 1, data=bytes(64), bits=1, palette=grey4[:8])
    f["bmp_16bit_blue_mask_zero.bmp"] = bmp_file(W, H, [bytes(2 * W)] * H, bits=16, compression=3,
                                                 palette=struct.pack("<3I", 0xFF00, 0xFF, 0))
    f["bmp_16bit_mask_beyond_16_bits.bmp"] = bmp_file(
        W, H, [bytes(2 * W)] * H, bits=16, compression=3,
        palette=struct.pack("<3I", 0x7C0000, 0x3E0, 0x1F))
    f["bmp_32bit_masks_overlap.bmp"] = bmp_file(W, H, [bytes(4 * W)] * H, bits=32, compression=3,
                                                palette=struct.pack("<3I", 0xFF0000, 0xFFFF00, 0xFF))
    f["bmp_32bit_masks_all_zero.bmp"] = bmp_file(W, H, [bytes(4 * W)] * H, bits=32, compression=3,
                                                 palette=bytes(12))
    f["bmp_32bit_masks_past_offset.bmp"] = bmp_file(W, H, [bytes(4 * W)] * H, bits=32, compression=3)
    f["bmp_64bit.bmp"] = bmp_file(W, H, [bytes(8 * W)] * H, bits=64)
    f["bmp_os2v2_huffman.bmp"] = bmp_file(W, H, [bytes(8)] * H, bits=1, compression=3,
                                          header_size=64, palette=grey4[:8])
    f["bmp_rle8.bmp"] = bmp_file(W, H, data=b"\x00\x01", bits=8, compression=1)
    rle_rows = b"".join(bytes((W, y % 4)) + b"\x00\x00" for y in range(H)) + b"\x00\x01"
    f["bmp_rle8_cut_mid_run.bmp"] = bmp_file(W, H, data=rle_rows[:41], bits=8, compression=1,
                                             palette=grey4)
    f["bmp_rle8_literal_cut.bmp"] = bmp_file(W, H, data=b"\x00\x20\x01\x02", bits=8,
                                             compression=1, palette=grey4)
    f["bmp_rle4_literal_cut.bmp"] = bmp_file(W, H, data=b"\x00\x21\x12", bits=4, compression=2,
                                             palette=grey4)
    f["bmp_rle8_run_past_row.bmp"] = bmp_file(W, H, data=bytes((W + 5, 1)) + b"\x00\x01", bits=8,
                                              compression=1, palette=grey4)
    f["bmp_rle8_skip_past_top.bmp"] = bmp_file(W, H, data=b"\x00\x02\x00\xff\x01\x01\x00\x01",
                                               bits=8, compression=1, palette=grey4)
    f["bmp_rle8_index_beyond_palette.bmp"] = bmp_file(W, H, data=b"\x05\x09\x00\x01", bits=8,
                                                      compression=1, palette=grey4)
    f["bmp_rle8_60000x60000_end_mark.bmp"] = bmp_file(60000, 60000, data=b"\x00\x01", bits=8,
                                                      compression=1, palette=grey4)
    f["bmp_rle8_top_down.bmp"] = bmp_file(W, -H, data=rle_rows, bits=8, compression=1,
                                          palette=grey4)
    f["bmp_rle8_with_24_bits.bmp"] = bmp_file(W, H, data=rle_rows, bits=24, compression=1)
    f["bmp_24bit_rle.bmp"] = bmp_file(W, H, rows, compression=1)
    f["bmp_compression_huge.bmp"] = bmp_file(W, H, rows, compression=0x7FFFFFFF)
    f["bmp_os2_truncated.bmp"] = bmp_os2(W, H, b"".join(rows)[:200])
    f["bmp_os2_zero_width.bmp"] = bmp_os2(0, H, b"".join(rows))
    f["bmp_os2_header_cut.bmp"] = bmp_os2(W, H, b"")[:20]
    f["bmp_ba_signature_short.bmp"] = b"BA" + bmp[2:60]

    # TIFF.
    tif = tiff_valid()
    f["tiff_trunc_4.tif"] = tif[:4]
    f["tiff_trunc_header.tif"] = tif[:8]
    f["tiff_trunc_in_strip.tif"] = tif[:8 + W * H]
    f["tiff_trunc_in_ifd.tif"] = tif[:len(tif) - 40]
    f["tiff_zero_width.tif"] = tiff_file(0, H, [b"".join(base_rgb())])
    f["tiff_zero_height.tif"] = tiff_file(W, 0, [b"".join(base_rgb())])
    f["tiff_65535x65535_tiny_strips.tif"] = tiff_tiny_strips(65535, 65535, 4096)
    f["tiff_30000x30000_tiny_strips.tif"] = tiff_tiny_strips(30000, 30000, 2048)
    f["tiff_strip_offset_past_end.tif"] = tiff_file(W, H, [b"".join(base_rgb())],
                                                    strip_offsets=[0x7FFFFF00])
    f["tiff_strip_short.tif"] = tiff_file(W, H, [b"".join(base_rgb())[:W * 3 * 2]])
    f["tiff_ifd_offset_past_end.tif"] = b"II*\x00" + struct.pack("<I", 0xFFFFFF00) + b"\x00" * 32
    f["tiff_bits_per_sample_3.tif"] = tiff_file(W, H, [b"".join(base_rgb())], bps=3)
    f["tiff_compression_unknown.tif"] = tiff_file(W, H, [b"".join(base_rgb())], compression=12345)
    f["tiff_lzw_garbage.tif"] = tiff_file(W, H, [bytes((i * 91) & 0xFF for i in range(300))],
                                          compression=5)
    f["tiff_deflate_garbage.tif"] = tiff_file(W, H, [bytes((i * 91) & 0xFF for i in range(300))],
                                              compression=8)
    f["tiff_jpeg_garbage.tif"] = tiff_file(W, H, [b"\xff\xd8\xff" + bytes(200)], compression=7,
                                           photometric=6)
    f["tiff_samples_per_pixel_0.tif"] = tiff_file(W, H, [b"".join(base_rgb())], spp=0)
    f["tiff_bigtiff_truncated.tif"] = b"II+\x00\x08\x00\x00\x00" + struct.pack("<Q", 1 << 40)
    # Fax (CCITT group 4) strips that end early: the decoder fills the rest
    # with white and only warns. One declares far more rows than its few
    # bytes can code (at least one bit per row); the other is a picture whose
    # last strip was cut in half.
    _, blank = g4_strips(9472, 55, False)
    f["tiff_g4_44808_rows_in_25_bytes.tif"] = tiff_file(9472, 44808, blank[:1], spp=1, bps=1,
                                                        photometric=0, compression=4)
    rows_per_strip, strips = g4_strips(600, 300, True)
    strips[-1] = strips[-1][:len(strips[-1]) // 2]
    f["tiff_g4_last_strip_cut.tif"] = tiff_file(600, 300, strips, spp=1, bps=1, photometric=0,
                                                compression=4, rows_per_strip=rows_per_strip)

    # PCX.
    p8 = pcx8_valid()
    p24 = pcx24_valid()
    f["pcx_trunc_in_header.pcx"] = p8[:50]
    f["pcx_trunc_header_only_minus_1.pcx"] = p8[:127]
    f["pcx_trunc_header_only.pcx"] = p8[:128]
    f["pcx8_trunc_below_palette_size.pcx"] = p8[:500]
    f["pcx8_trunc_896.pcx"] = p8[:896]
    f["pcx24_trunc_in_data.pcx"] = p24[:128 + (len(p24) - 128) // 3]
    f["pcx_ymin_above_ymax.pcx"] = pcx_header(0, 9, W - 1, 5, 8, 1, 38) + pcx8_data() + pcx8_palette()
    f["pcx_zero_width.pcx"] = pcx_header(6, 0, 5, H - 1, 8, 1, 2) + pcx8_data() + pcx8_palette()
    f["pcx_zero_height.pcx"] = pcx_header(0, 6, W - 1, 5, 8, 1, 38) + pcx8_data() + pcx8_palette()
    f["pcx_xmin_above_xmax.pcx"] = pcx_header(40, 0, 2, H - 1, 8, 1, 38) + pcx8_data() + pcx8_palette()
    f["pcx_xmax_65535.pcx"] = pcx_header(0, 0, 65535, H - 1, 8, 1, 65535) + pcx8_data() + pcx8_palette()
    f["pcx_xmax_ymax_65535.pcx"] = (pcx_header(0, 0, 65535, 65535, 8, 1, 65535) + pcx8_data() +
                                    pcx8_palette())
    f["pcx24_xmax_ymax_65535.pcx"] = pcx_header(0, 0, 65535, 65535, 8, 3, 65535) + p24[128:]
    lines5 = b"".join(pcx_rle(r.ljust(38, b"\x00")) for r in base_grey()[:5])
    f["pcx8_data_shorter_than_lines.pcx"] = (pcx_header(0, 0, W - 1, H - 1, 8, 1, 38) + lines5 +
                                             pcx8_palette())
    f["pcx24_data_shorter_than_lines.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 3, 38) + p24[128:300]
    f["pcx8_bytes_per_line_1.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 1, 1) + bytes(H) + pcx8_palette()
    f["pcx8_bytes_per_line_0.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 1, 0) + bytes(64) + pcx8_palette()
    f["pcx24_bytes_per_line_1.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 3, 1) + bytes(3 * H + 64)
    f["pcx24_bytes_per_line_0.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 3, 0) + bytes(64)
    f["pcx_two_planes.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 2, 38) + pcx8_data() + pcx8_palette()
    f["pcx_one_bit_lines_too_short.pcx"] = pcx_header(0, 0, W - 1, H - 1, 1, 1, 4) + bytes(200)
    f["pcx_one_bit_data_cut.pcx"] = pcx_header(0, 0, W - 1, H - 1, 1, 1, 6) + bytes(100)
    f["pcx_4bit_65535x65535.pcx"] = pcx_header(0, 0, 65535, 65535, 4, 1, 32768) + bytes(300)
    f["pcx_1bit_4planes_65535x65535.pcx"] = pcx_header(0, 0, 65535, 65535, 1, 4, 8192) + bytes(300)
    f["pcx_2bit_two_planes.pcx"] = pcx_header(0, 0, W - 1, H - 1, 2, 2, 10) + bytes(600)
    f["pcx_four_planes.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 4, 38) + p24[128:]
    f["pcx8_run_without_value.pcx"] = (pcx_header(0, 0, W - 1, H - 1, 8, 1, 38) + b"\x05" * 200 +
                                       b"\xff")
    f["pcx8_only_palette.pcx"] = pcx_header(0, 0, W - 1, H - 1, 8, 1, 38) + pcx8_palette()

    new_format_files(f)
    return f


def named_files():
    """Valid pictures under hostile names; every one must convert and slice."""
    jpg = jpeg_bytes(pil_image(), quality=90)
    return {
        "with space.png": png_rgb_valid(),
        "it's quoted.bmp": bmp_valid(),
        'say "cheese".jpg': jpg,
        "semi;colon.tif": tiff_valid(),
        "中文图片.pcx": pcx24_valid(),
        "混合 名字; 'a' \"b\".png": png_rgb_valid(),
        "-leading dash.bmp": bmp_valid(),
        "$(echo pwned) `id` & |.jpg": jpg,
        "back\\slash.pcx": pcx8_valid(),
        "多.点.名字.jpg": jpg,
        "动画 'frames'.webp": webp_bytes(pil_image(), lossless=True),
        "a;b.gif": gif_bytes(pil_image().quantize(64)),
        "$(id).sgi": sgi_header(0, W, H, 3) + bytes(W * H * 3),
        "page.1 'x'.ppm": (b"P6\n%d %d\n255\n" % (W, H)) + b"".join(base_rgb()),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "hostile")
    out = os.path.abspath(out)
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "names"))
    total = 0
    for name, data in sorted(hostile_files().items()):
        with open(os.path.join(out, name), "wb") as fh:
            fh.write(data)
        total += len(data)
    for name, data in sorted(named_files().items()):
        with open(os.path.join(out, "names", name), "wb") as fh:
            fh.write(data)
        total += len(data)
    print("wrote %d hostile and %d named files (%d bytes) to %s" %
          (len(hostile_files()), len(named_files()), total, out))


if __name__ == "__main__":
    main()
