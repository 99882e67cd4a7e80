#!/usr/bin/python3
"""Makes the fixtures of the reader variants (variant_*): BMP palettes,
RLE, bit fields and header kinds; PCX bit depths and planes; a YCCK JPEG;
16-bit TIFF; 16-bit PNG with tRNS. Each file stands beside a .rgb file with
what an independent decoder makes of it (R, G, B per pixel, rows top first):

- BMP and PCX files are laid out here byte by byte; BMP files are decoded
  by Pillow.
  Pillow 9.4 misreads RLE4 literal runs of odd length and the RLE skip
  escape, so an RLE file's .rgb is Pillow's decode of its uncompressed twin
  (the same picture; pixels the RLE data skip are palette index 0).
  PCX files are decoded by netpbm's pcxtoppm, and checked against Pillow
  where Pillow reads them right (1 bit in 1, 2 or 4 planes, lines without
  padding bytes).
- The YCCK JPEG is a lossless crop (jpegtran) of Pillow's test image
  pil_sample_cmyk.jpg (Adobe APP14, transform 2); Pillow decodes it and
  converts CMYK to RGB.
- 16-bit TIFF and PNG: tifftopnm and pngtopnm give the 16-bit samples,
  brought to 8 bits here as round(v * 255 / 65535) (grey TIFF samples: see
  make_tiff).

Run from this directory with /usr/bin/python3 (Pillow, netpbm, jpegtran).
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SUITE_CMYK = "/work/suites/pillow/Tests/images/pil_sample_cmyk.jpg"


def path(name):
    return os.path.join(HERE, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def write_rgb(name, im):
    write(name, im.convert("RGB").tobytes())


def pillow(data):
    im = Image.open(io.BytesIO(data))
    im.load()
    return im.convert("RGB")


def netpbm(tool, data, maxval_to_8=False):
    """A netpbm decoder's picture; 16-bit samples rounded to 8 bits."""
    out = subprocess.run([tool], input=data, capture_output=True, check=True).stdout
    magic, rest = out[:2], out[2:]
    fields, pos = [], 0
    while len(fields) < 3:
        while rest[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not rest[end:end + 1].isspace():
            end += 1
        fields.append(int(rest[pos:end]))
        pos = end
    w, h, maxval = fields
    body = rest[pos + 1:]
    channels = 3 if magic == b"P6" else 1
    if maxval > 255:
        values = struct.unpack(f">{w * h * channels}H", body[:2 * w * h * channels])
        values = [round(v * 255 / maxval) for v in values]
    else:
        values = list(body[:w * h * channels])
    if channels == 1:
        values = [v for v in values for _ in range(3)]
    return Image.frombytes("RGB", (w, h), bytes(values))


# --------------------------------------------------------------------------
# BMP

def palette_colours(n):
    return [((i * 67 + 20) % 256, (i * 151 + 90) % 256, (i * 29 + 200) % 256) for i in range(n)]


def index_picture(w, h, colours):
    return [[(x * 3 + y * 5 + x * y) % colours for x in range(w)] for y in range(h)]


def pack_indexes(row, bits):
    out, acc, n = bytearray(), 0, 0
    for v in row:
        acc = (acc << bits) | v
        n += bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def pad4(data):
    return data + b"\x00" * (-len(data) % 4)


def bmp(w, h, bits, rows_top_first, header=40, compression=0, palette=(), clr_used=0,
        masks=None, top_down=False, data=None):
    """A BMP file; rows_top_first are the packed rows (without padding)."""
    if data is None:
        order = rows_top_first if top_down else list(reversed(rows_top_first))
        data = b"".join(pad4(r) for r in order)
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header, w, -h if top_down else h, 1, bits,
                           compression, len(data), 2835, 2835, clr_used, 0)
        extra = b""
        if masks is not None and header >= 52:
            extra = struct.pack("<4I", *(list(masks) + [0] * (4 - len(masks))))
        info = (info + extra).ljust(header, b"\x00")
        if masks is not None and header == 40:
            info += struct.pack(f"<{len(masks)}I", *masks)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(table)
    body = info + table + data
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body


def rle_encode(picture, four):
    """RLE8/RLE4 data for a picture (rows top first) using every kind of
    code: runs (alternating pairs for RLE4), literal runs of odd and even
    length, end of line with the row's rest unset, skips right and up, and
    an early end of picture. Unset pixels must be 0 in the picture."""
    h, w = len(picture), len(picture[0])
    rows = list(reversed(picture))  # bottom row first
    out = bytearray()
    y = 0
    while y < h:
        if all(v == 0 for r in rows[y:] for v in r):
            break  # end of picture below
        k = 0
        while y + k < h - 1 and all(v == 0 for v in rows[y + k]):
            k += 1
        if k:  # whole empty rows: skip up from column 0
            out += bytes((0, 2, 0, k))
            y += k
            continue
        row, x = rows[y], 0
        while x < w:
            if all(v == 0 for v in row[x:]):
                break  # end of line leaves the rest unset
            z = x
            while z < w and row[z] == 0:
                z += 1
            if z - x >= 4 and z < w:
                out += bytes((0, 2, z - x, 0))
                x = z
                continue
            n = 1
            while x + n < w and n < 255 and row[x + n] == row[x]:
                n += 1
            if four and n < 3 and x + 3 < w and row[x + 2] == row[x] and row[x + 3] == row[x + 1]:
                n = 2  # alternating pair run
                while x + n < w and n < 255 and row[x + n] == row[x + n - 2]:
                    n += 1
                out += bytes((n, (row[x] << 4) | row[x + 1]))
                x += n
                continue
            if n >= 3 or w - x < 3:
                out += bytes((n, (row[x] << 4) | row[x] if four else row[x]))
                x += n
                continue
            m = 3
            while x + m < w and m < 255 and not (x + m + 2 < w and
                                                 row[x + m] == row[x + m + 1] == row[x + m + 2]):
                m += 1
            lit = row[x:x + m]
            payload = pack_indexes(lit, 4) if four else bytes(lit)
            out += bytes((0, m)) + payload + b"\x00" * (len(payload) % 2)
            x += m
        out += b"\x00\x00"
        y += 1
    out += b"\x00\x01"
    return bytes(out)


def rle_picture(w, h, colours):
    pic = index_picture(w, h, colours)
    for x in range(w):
        pic[1][x] = 0          # an empty row (skip up)
        pic[2][x] = 0
    for x in range(5, w):
        pic[4][x] = 0          # rest of a row (end of line)
    for x in range(2, 8):
        pic[5][x] = 0          # inside a row (skip right)
    for x in range(w):
        pic[0][x] = 0          # the top row: early end of picture
        pic[6][x] = 7 if x < 9 else 2
    pic[3][3:9] = [1, 2, 1, 2, 1, 2]
    return pic


def make_bmp():
    w, h = 11, 5
    cases = {}
    for bits, colours in ((1, 2), (4, 12), (8, 40)):
        pal = palette_colours(colours)
        pic = index_picture(w, h, colours)
        rows = [pack_indexes(r, bits) for r in pic]
        cases[f"pal{bits}"] = bmp(w, h, bits, rows, palette=pal, clr_used=colours)
    pal = palette_colours(256)
    pic = index_picture(w, h, 256)
    rows = [pack_indexes(r, 8) for r in pic]
    cases["pal8_os2v1"] = bmp(w, h, 8, rows, header=12, palette=pal)
    cases["pal8_os2v2"] = bmp(w, h, 8, rows, header=64, palette=pal)
    cases["pal8_v4_topdown"] = bmp(w, h, 8, rows, header=108, palette=pal, top_down=True)
    cases["pal8_v5"] = bmp(w, h, 8, rows, header=124, palette=pal)
    cases["pal8_no_colour_count"] = bmp(w, h, 8, rows, palette=pal)

    def fields(bits, masks, x, y):
        v = 0
        for i, m in enumerate(masks):
            shift = (m & -m).bit_length() - 1
            top = m >> shift
            v |= (((x * 37 + y * 71 + i * 101) % (top + 1)) << shift) & m
        return v.to_bytes(bits // 8, "little")

    for name, bits, masks, header, comp in (
            ("rgb16_555", 16, (0x7C00, 0x3E0, 0x1F), 40, 0),
            ("rgb16_565", 16, (0xF800, 0x7E0, 0x1F), 40, 3),
            ("rgb32_888", 32, (0xFF0000, 0xFF00, 0xFF), 40, 0),
            ("rgb32_bf", 32, (0xFF000000, 0xFF0000, 0xFF00), 40, 3),
            ("rgba32_v5", 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000), 124, 3)):
        rows = [b"".join(fields(bits, masks, x, y) for x in range(w)) for y in range(h)]
        cases[name] = bmp(w, h, bits, rows, header=header, compression=comp,
                          masks=masks if comp == 3 else None)
    out = {}
    for name, data in cases.items():
        out[f"variant_bmp_{name}"] = (data, pillow(data))

    rw, rh = 13, 8
    pal = palette_colours(16)
    pic = rle_picture(rw, rh, 16)
    for bits, comp in ((8, 1), (4, 2)):
        twin = bmp(rw, rh, bits, [pack_indexes(r, bits) for r in pic], palette=pal, clr_used=16)
        data = rle_encode(pic, bits == 4)
        rle = bmp(rw, rh, bits, None, compression=comp, palette=pal, clr_used=16, data=data)
        out[f"variant_bmp_rle{bits}"] = (rle, pillow(twin))
    return out


# --------------------------------------------------------------------------
# PCX

def pcx_rle(line):
    out, i = bytearray(), 0
    while i < len(line):
        n = 1
        while i + n < len(line) and n < 63 and line[i + n] == line[i]:
            n += 1
        if n > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | n, line[i]))
        else:
            out.append(line[i])
        i += n
    return bytes(out)


def pcx(w, h, bits, planes, plane_rows, header_palette=b"", version=5):
    """plane_rows[y][p]: the packed bytes of plane p in row y."""
    bpl = ((w * bits + 7) // 8 + 1) & ~1
    head = struct.pack("<BBBBHHHHHH", 10, version, 1, bits, 0, 0, w - 1, h - 1, 72, 72)
    head += header_palette.ljust(48, b"\x00")[:48]
    head += struct.pack("<BBHH", 0, planes, bpl, 1)
    head = head.ljust(128, b"\x00")
    data = b"".join(pcx_rle(b"".join(p.ljust(bpl, b"\x00") for p in planes_of_row))
                    for planes_of_row in plane_rows)
    return head + data


def make_pcx():
    w, h = 13, 4
    ega = bytes(c for rgb in palette_colours(16) for c in rgb)
    out = {}
    pic = index_picture(w, h, 16)
    out["variant_pcx_1bit"] = (1, 1, [[pack_indexes([v & 1 for v in r], 1)] for r in pic], b"")
    for planes in (2, 3, 4):
        mask = (1 << planes) - 1
        out[f"variant_pcx_1bit_{planes}planes"] = (1, planes, [
            [pack_indexes([(v & mask) >> p & 1 for v in r], 1) for p in range(planes)]
            for r in pic], ega)
    out["variant_pcx_2bit"] = (2, 1, [[pack_indexes([v & 3 for v in r], 2)] for r in pic], ega)
    out["variant_pcx_4bit"] = (4, 1, [[pack_indexes(r, 4)] for r in pic], ega)
    # One pixel: the inclusive bounds are equal.
    out["variant_pcx_1bit_4planes_1x1"] = (1, 4, [[b"\x80", b"\x00", b"\x80", b"\x80"]], ega)
    made = {}
    for name, (bits, planes, rows, pal) in out.items():
        size = (1, 1) if name.endswith("1x1") else (w, h)
        data = pcx(*size, bits, planes, rows, pal)
        reference = netpbm("pcxtoppm", data)
        # Pillow reads 1 bit in 1, 2 or 4 planes, taking the planes as
        # ceil(width / 8) bytes apart: it must agree where that is the line
        # length (not for the one-pixel file, whose lines are 2 bytes).
        if bits == 1 and planes in (1, 2, 4) and size[0] > 8:
            assert pillow(data).tobytes() == reference.tobytes(), name
        made[name] = (data, reference)
    return made


# --------------------------------------------------------------------------
# JPEG, TIFF, PNG

def make_jpeg():
    with tempfile.TemporaryDirectory() as tmp:
        crop = os.path.join(tmp, "crop.jpg")
        subprocess.run(["jpegtran", "-crop", "24x16+16+32", "-copy", "none", "-outfile", crop,
                        SUITE_CMYK], check=True)
        with open(crop, "rb") as f:
            data = f.read()
    assert b"Adobe" in data and Image.open(io.BytesIO(data)).mode == "CMYK"
    return {"variant_jpeg_ycck": (data, pillow(data))}


def tiff16(w, h, samples, photometric, values, planar=1):
    """A little-endian TIFF of 16-bit samples in one strip."""
    if planar == 2:
        strips = [struct.pack(f"<{w * h}H", *values[p::samples]) for p in range(samples)]
    else:
        strips = [struct.pack(f"<{len(values)}H", *values)]
    entries = []
    data_at = 8
    blob = b"".join(strips)
    ifd_at = data_at + len(blob)
    extra = bytearray()
    extra_at = ifd_at + 2 + 12 * 11 + 4

    def add(tag, typ, vals):
        nonlocal extra
        size = {3: 2, 4: 4}[typ]
        raw = b"".join(struct.pack("<H" if typ == 3 else "<I", v) for v in vals)
        if len(raw) <= 4:
            entries.append(struct.pack("<HHI", tag, typ, len(vals)) + raw.ljust(4, b"\x00"))
        else:
            entries.append(struct.pack("<HHII", tag, typ, len(vals), extra_at + len(extra)))
            extra += raw
        del size

    offsets, at = [], data_at
    for s in strips:
        offsets.append(at)
        at += len(s)
    add(256, 4, [w])
    add(257, 4, [h])
    add(258, 3, [16] * samples)
    add(259, 3, [1])
    add(262, 3, [photometric])
    add(273, 4, offsets)
    add(277, 3, [samples])
    add(278, 4, [h])
    add(279, 4, [len(s) for s in strips])
    add(284, 3, [planar])
    add(339, 3, [1] * samples)
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + b"\x00\x00\x00\x00"
    return b"II*\x00" + struct.pack("<I", ifd_at) + blob + ifd + bytes(extra)


def wide_values(w, h, samples):
    # Values near the rounding boundaries of v * 255 / 65535 and the ends.
    return [(x * 4093 + y * 9001 + s * 20011 + (x * y) % 7 * 128) % 65536 if (x + y) % 5
            else (0, 65535, 128, 32767 + s)[(x + s) % 4]
            for y in range(h) for x in range(w) for s in range(samples)]


def make_tiff():
    w, h = 9, 4
    made = {}
    for name, samples, photometric, planar in (("grey16", 1, 1, 1), ("grey16_white", 1, 0, 1),
                                               ("rgb16", 3, 2, 1), ("rgb16_planar", 3, 2, 2)):
        data = tiff16(w, h, samples, photometric, wide_values(w, h, samples), planar)
        reference = netpbm("tifftopnm", data)
        if samples == 1:
            # tifftopnm keeps only the high byte of grey samples: the stored
            # values come from Pillow (which leaves white-is-zero uninverted),
            # the polarity from tifftopnm, which must agree within that byte.
            stored = list(Image.open(io.BytesIO(data)).getdata())
            levels = [round((65535 - v if photometric == 0 else v) * 255 / 65535) for v in stored]
            grey = Image.frombytes("RGB", (w, h), bytes(v for v in levels for _ in range(3)))
            assert all(abs(a - b) <= 1 for a, b in zip(grey.tobytes(), reference.tobytes()))
            reference = grey
        made[f"variant_tiff_{name}"] = (data, reference)
    return made


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def make_png():
    w, h = 9, 4
    made = {}
    for name, ctype, samples, trns in (("grey16_trns", 0, 1, struct.pack(">H", 65535)),
                                       ("rgb16_trns", 2, 3, struct.pack(">3H", 0, 65535, 128))):
        values = wide_values(w, h, samples)
        raw = b"".join(b"\x00" + struct.pack(f">{w * samples}H",
                                             *values[y * w * samples:(y + 1) * w * samples])
                       for y in range(h))
        data = (b"\x89PNG\r\n\x1a\n" +
                png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, ctype, 0, 0, 0)) +
                png_chunk(b"tRNS", trns) + png_chunk(b"IDAT", zlib.compress(raw)) +
                png_chunk(b"IEND", b""))
        made[f"variant_png_{name}"] = (data, netpbm("pngtopnm", data))
    return made


def write_every_value_png():
    """A 256 x 256 grey PNG of 16 bits holding every value 0..65535 in
    order (row y, column x: 256 y + x), Sub-filtered so that it stays small.
    No reference file: the test checks the rule itself."""
    rows = b""
    for y in range(256):
        line = b"".join(struct.pack(">H", 256 * y + x) for x in range(256))
        sub = bytes((line[i] - (line[i - 2] if i >= 2 else 0)) & 255 for i in range(len(line)))
        rows += b"\x01" + sub
    write("variant_png_grey16_every_value.png",
          b"\x89PNG\r\n\x1a\n" +
          png_chunk(b"IHDR", struct.pack(">IIBBBBB", 256, 256, 16, 0, 0, 0, 0)) +
          png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


EXT = {"bmp": ".bmp", "pcx": ".pcx", "jpeg": ".jpg", "tiff": ".tif", "png": ".png"}


def main():
    for made in (make_bmp(), make_pcx(), make_jpeg(), make_tiff(), make_png()):
        for name, (data, im) in made.items():
            write(name + EXT[name.split("_")[1]], data)
            write_rgb(name + ".rgb", im)
            print(name, im.size)
    write_every_value_png()


if __name__ == "__main__":
    sys.exit(main())
