#!/usr/bin/python3
"""Draws the desktop tool's pictures into this folder.

watermark_window.png  294 x 289 RGBA, black diagonal text mark, alpha 0..15
watermark_canvas.png  the same mark in white, for the black preview canvas
about.png             210 x 400 credits picture, white text on black
watermark_*_en.png    the marks without the Chinese line, for the English texts
about_en.png          the credits picture in English, with today's formats
NAME@2x.png           each of them drawn at twice the size, for screens with
                      two device pixels to a logical one

Run with a Python that has Pillow (Debian: /usr/bin/python3 with python3-pil).
The outputs are committed; run this again only to change the pictures.
"""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
TILE = (294, 289)
ABOUT = (210, 400)
MAX_ALPHA = 15

LATIN_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
PLAIN_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]
CJK_FONTS = ["/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"]


def font(candidates, size):
    for path in candidates:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    raise SystemExit("no font found among: " + ", ".join(candidates))


def watermark(rgb, s=1, chinese=True):
    """A diagonal text mark stamped twice, wrapped at the edges so that the
    tiles join without seams; s: device pixels per logical pixel; chinese:
    whether the Chinese line goes under the name."""
    w, h = TILE[0] * s, TILE[1] * s
    big = font(LATIN_FONTS, 30 * s)
    small = font(CJK_FONTS, 16 * s)
    stamp = Image.new("L", (200 * s, 90 * s), 0)
    draw = ImageDraw.Draw(stamp)
    draw.text((10 * s, 8 * s), "Tamberlo", font=big, fill=255)
    if chinese:
        draw.text((30 * s, 50 * s), "长图切片", font=small, fill=255)
    stamp = stamp.rotate(30, resample=Image.BICUBIC, expand=True)
    mask = Image.new("L", (w, h), 0)
    for x, y in ((10 * s, 20 * s), (157 * s, 164 * s)):
        for dx in (-w, 0, w):
            for dy in (-h, 0, h):
                layer = Image.new("L", (w, h), 0)
                layer.paste(stamp, (x + dx, y + dy))
                mask = Image.composite(layer, mask, layer)
    alpha = mask.point(lambda v: v * MAX_ALPHA // 255)
    tile = Image.new("RGBA", (w, h), rgb + (0,))
    tile.putalpha(alpha)
    return tile


def about_picture(s=1):
    picture = Image.new("RGB", (ABOUT[0] * s, ABOUT[1] * s), (0, 0, 0))
    draw = ImageDraw.Draw(picture)
    title = font(LATIN_FONTS, 26 * s)
    text = font(CJK_FONTS, 14 * s)
    small = font(CJK_FONTS, 12 * s)
    draw.text((105 * s, 48 * s), "Tamberlo", font=title, fill=(255, 255, 255), anchor="mm")
    draw.text((105 * s, 78 * s), "0.1", font=text, fill=(255, 255, 255), anchor="mm")
    draw.line((30 * s, 100 * s, 180 * s, 100 * s), fill=(255, 255, 255), width=s)
    lines = [
        "长图切片工具",
        "",
        "按行、按列切分长图",
        "按数量均分，或按像素切片",
        "镜像 · 旋转 · 黑白",
        "",
        "JPG PNG BMP TIF PPM",
        "PGM PBM PCX PIC SGI",
        "",
        "导入图片或直接拖入",
        "选择切法后导出切片",
    ]
    y = 120
    for line in lines:
        if line:
            draw.text((105 * s, y * s), line, font=text, fill=(255, 255, 255), anchor="mm")
        y += 19
    draw.line((30 * s, (y + 6) * s, 180 * s, (y + 6) * s), fill=(255, 255, 255), width=s)
    draw.text((105 * s, (y + 24) * s), "libjpeg · libpng · libtiff · zlib", font=small,
              fill=(255, 255, 255), anchor="mm")
    draw.text((105 * s, (y + 42) * s), "Qt 6", font=small, fill=(255, 255, 255), anchor="mm")
    return picture


def about_picture_en(s=1):
    picture = Image.new("RGB", (ABOUT[0] * s, ABOUT[1] * s), (0, 0, 0))
    draw = ImageDraw.Draw(picture)
    title = font(LATIN_FONTS, 26 * s)
    text = font(PLAIN_FONTS, 13 * s)
    small = font(PLAIN_FONTS, 11 * s)
    white = (255, 255, 255)
    draw.text((105 * s, 48 * s), "Tamberlo", font=title, fill=white, anchor="mm")
    draw.text((105 * s, 78 * s), "0.1", font=text, fill=white, anchor="mm")
    draw.line((30 * s, 100 * s, 180 * s, 100 * s), fill=white, width=s)
    lines = [
        "Long image slicer",
        "",
        "Cuts long images into rows",
        "and columns: by count or",
        "by pixels per slice",
        "Mirror · rotate · grey",
        "",
        "Writes JPG PNG WEBP BMP TIF",
        "PPM PGM PBM PCX PIC SGI",
        "Reads these, GIF and HEIF",
        "",
        "Import or drop images,",
        "choose the cut, export",
    ]
    y = 116
    for line in lines:
        if line:
            draw.text((105 * s, y * s), line, font=text, fill=white, anchor="mm")
        y += 17
    draw.line((30 * s, (y + 4) * s, 180 * s, (y + 4) * s), fill=white, width=s)
    draw.text((105 * s, (y + 20) * s), "libjpeg · libpng · libtiff · zlib", font=small,
              fill=white, anchor="mm")
    draw.text((105 * s, (y + 36) * s), "libwebp · libheif · Qt 6", font=small, fill=white,
              anchor="mm")
    return picture


def main():
    for s, suffix in ((1, ""), (2, "@2x")):
        watermark((0, 0, 0), s).save(os.path.join(HERE, f"watermark_window{suffix}.png"),
                                     optimize=True)
        watermark((255, 255, 255), s).save(os.path.join(HERE, f"watermark_canvas{suffix}.png"),
                                           optimize=True)
        about_picture(s).save(os.path.join(HERE, f"about{suffix}.png"), optimize=True)
        watermark((0, 0, 0), s, chinese=False).save(
            os.path.join(HERE, f"watermark_window_en{suffix}.png"), optimize=True)
        watermark((255, 255, 255), s, chinese=False).save(
            os.path.join(HERE, f"watermark_canvas_en{suffix}.png"), optimize=True)
        about_picture_en(s).save(os.path.join(HERE, f"about_en{suffix}.png"), optimize=True)


if __name__ == "__main__":
    main()
