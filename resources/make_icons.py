#!/usr/bin/python3
"""Draws the application icon: a long picture strip with dashed cut lines.

icons/io.github.tamberlo.Tamberlo.svg            the scalable icon
icons/<N>x<N>/io.github.tamberlo.Tamberlo.png    N = 16 24 32 48 64 128 256 512

One geometry on a 64-unit square serves both: written out as SVG text, and
painted with Pillow at four times each size, then reduced (smooth edges).
Run with a Python that has Pillow (Debian: /usr/bin/python3 with python3-pil).
The outputs are committed; run this again only to change the icon.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_ID = "io.github.tamberlo.Tamberlo"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
UNITS = 64

OUTLINE = "#2d3142"
# The strip: a tall picture, its bands from sky to ground.
STRIP = (19, 3, 45, 61)  # left, top, right, bottom
RADIUS = 3
BANDS = [("#8ecae6", 3, 19), ("#f6f1d1", 19, 27), ("#90be6d", 27, 44), ("#f9c74f", 44, 61)]
SUN = (37, 10, 3.2)  # centre x, centre y, radius
# Cut lines across the strip, reaching past both edges, with end marks.
CUT = "#e4572e"
CUTS_Y = [22.5, 41.5]
CUT_X = (8, 56)
DASH = 4.0
GAP = 2.5
CUT_WIDTH = 2.2
MARK = 3.0  # the end marks: small triangles pointing at the strip


def dashes(x0, x1):
    """Dash intervals from x0 to x1."""
    out, x = [], x0
    while x < x1:
        out.append((x, min(x + DASH, x1)))
        x += DASH + GAP
    return out


def svg():
    l, t, r, b = STRIP
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
        "  <title>Tamberlo</title>",
        "  <defs>",
        f'    <clipPath id="strip"><rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" '
        f'rx="{RADIUS}"/></clipPath>',
        "  </defs>",
        '  <g clip-path="url(#strip)">',
    ]
    for colour, y0, y1 in BANDS:
        parts.append(f'    <rect x="{l}" y="{y0}" width="{r - l}" height="{y1 - y0}" fill="{colour}"/>')
    cx, cy, cr = SUN
    parts.append(f'    <circle cx="{cx}" cy="{cy}" r="{cr}" fill="#fb8500"/>')
    parts.append("  </g>")
    parts.append(f'  <rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" rx="{RADIUS}" '
                 f'fill="none" stroke="{OUTLINE}" stroke-width="2"/>')
    for y in CUTS_Y:
        x0, x1 = CUT_X
        parts.append(f'  <line x1="{x0}" y1="{y}" x2="{x1}" y2="{y}" stroke="{CUT}" '
                     f'stroke-width="{CUT_WIDTH}" stroke-dasharray="{DASH} {GAP}"/>')
        parts.append(f'  <path d="M{x0 - MARK} {y - MARK} L{x0} {y} L{x0 - MARK} {y + MARK} Z" '
                     f'fill="{CUT}"/>')
        parts.append(f'  <path d="M{x1 + MARK} {y - MARK} L{x1} {y} L{x1 + MARK} {y + MARK} Z" '
                     f'fill="{CUT}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def png(size):
    scale = 4 * size / UNITS
    big = 4 * size

    def s(v):
        return v * scale

    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    l, t, r, b = STRIP
    # The bands, clipped to the strip's rounded shape by a mask.
    content = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(content)
    for colour, y0, y1 in BANDS:
        d.rectangle([s(l), s(y0), s(r), s(y1)], fill=colour)
    cx, cy, cr = SUN
    d.ellipse([s(cx - cr), s(cy - cr), s(cx + cr), s(cy + cr)], fill="#fb8500")
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle([s(l), s(t), s(r), s(b)], radius=s(RADIUS), fill=255)
    image.paste(content, (0, 0), mask)
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([s(l), s(t), s(r), s(b)], radius=s(RADIUS), outline=OUTLINE,
                        width=max(1, round(s(2))))
    for y in CUTS_Y:
        x0, x1 = CUT_X
        half = s(CUT_WIDTH) / 2
        for a, z in dashes(x0, x1):
            d.rectangle([s(a), s(y) - half, s(z), s(y) + half], fill=CUT)
        d.polygon([(s(x0 - MARK), s(y - MARK)), (s(x0), s(y)), (s(x0 - MARK), s(y + MARK))],
                  fill=CUT)
        d.polygon([(s(x1 + MARK), s(y - MARK)), (s(x1), s(y)), (s(x1 + MARK), s(y + MARK))],
                  fill=CUT)
    return image.resize((size, size), Image.LANCZOS)


def main():
    folder = os.path.join(HERE, "icons")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, ICON_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in SIZES:
        sub = os.path.join(folder, f"{size}x{size}")
        os.makedirs(sub, exist_ok=True)
        png(size).save(os.path.join(sub, ICON_ID + ".png"), optimize=True)


if __name__ == "__main__":
    main()
