#!/usr/bin/env python3
"""Draws the two logo images of the editor.

  nk.png     800 x 331  company mark: a gradient tile with a cut-out "N" and the
                        word NORVIK
  pelro.png  900 x 349  maker's wordmark: PELRO over a gradient bar

Both are RGBA with a transparent background, drawn for a dark window: light
lettering (0xf4f4f6) and the blue-violet-pink accent gradient (0x4b3bff at 0,
0xa028f8 at 0.55, 0xff2e7e at 1). The lettering is the embedded Jura Medium.
Everything is drawn at four times the size and reduced, for smooth edges.

Usage (from the repository root): python3 resources/tools/draw_logos.py
Needs Pillow (Debian: python3-pil).
"""

import os

from PIL import Image, ImageChops, ImageDraw, ImageFont

HERE = os.path.dirname (os.path.abspath (__file__))
RESOURCES = os.path.dirname (HERE)
FONT_PATH = os.path.join (RESOURCES, "Jura-Medium.ttf")

SUPERSAMPLE = 4
TEXT_COLOUR = (0xf4, 0xf4, 0xf6)
GRADIENT_STOPS = [(0.0, (0x4b, 0x3b, 0xff)), (0.55, (0xa0, 0x28, 0xf8)), (1.0, (0xff, 0x2e, 0x7e))]


def gradient_colour (t):
    t = min (max (t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip (GRADIENT_STOPS, GRADIENT_STOPS[1:]):
        if t <= p1:
            f = (t - p0) / (p1 - p0)
            return tuple (round (a + (b - a) * f) for a, b in zip (c0, c1))
    return GRADIENT_STOPS[-1][1]


def gradient_image (size, start, end):
    """Opaque linear gradient along the line from start to end (pixel points)."""
    w, h = size
    dx, dy = end[0] - start[0], end[1] - start[1]
    lengthSq = float (dx * dx + dy * dy)
    # A 1024-entry lookup keeps this quick at full supersampled size.
    table = [gradient_colour (i / 1023.0) for i in range (1024)]
    img = Image.new ("RGB", size)
    px = img.load()
    for y in range (h):
        for x in range (w):
            t = ((x - start[0]) * dx + (y - start[1]) * dy) / lengthSq
            px[x, y] = table[min (max (int (t * 1023.0 + 0.5), 0), 1023)]
    return img


def tracked_text_mask (size, origin, text, font, tracking, emboldenPx):
    """Alpha mask of text drawn letter by letter with extra spacing; returns (mask, right edge)."""
    mask = Image.new ("L", size, 0)
    draw = ImageDraw.Draw (mask)
    x, y = origin
    for i, ch in enumerate (text):
        draw.text ((x, y), ch, font=font, fill=255, stroke_width=emboldenPx, stroke_fill=255)
        x += font.getlength (ch) + (tracking if i < len (text) - 1 else 0)
    return mask, x


def text_box (font, text, tracking, emboldenPx):
    """Ink bounds (left, top, right, bottom) of tracked text drawn at (0, 0)."""
    m = font.size // 2
    probe, _ = tracked_text_mask ((font.size * len (text) * 2, font.size * 3), (m, m), text, font, tracking, emboldenPx)
    l, t, r, b = probe.getbbox()
    return l - m, t - m, r - m, b - m


def finish (canvas, size, path):
    canvas.resize (size, Image.LANCZOS).save (path, optimize=True)
    print ("wrote", path, size)


def draw_company_mark (path):
    s = SUPERSAMPLE
    W, H = 800 * s, 331 * s
    canvas = Image.new ("RGBA", (W, H), (0, 0, 0, 0))

    # Tile: rounded square filled with the accent gradient, bottom-left to top-right.
    tile = 214 * s
    tx, ty = 18 * s, (H - tile) // 2
    tileMask = Image.new ("L", (W, H), 0)
    ImageDraw.Draw (tileMask).rounded_rectangle ((tx, ty, tx + tile, ty + tile), radius=48 * s, fill=255)

    # The "N" is cut out of the tile, so the window's dark background shows through.
    stroke = 32 * s
    inset = 56 * s
    left, right = tx + inset, tx + tile - inset
    top, bottom = ty + inset, ty + tile - inset
    cut = Image.new ("L", (W, H), 0)
    cd = ImageDraw.Draw (cut)
    cd.rectangle ((left, top, left + stroke, bottom), fill=255)
    cd.rectangle ((right - stroke, top, right, bottom), fill=255)
    cd.polygon ([(left, top), (left + stroke * 1.15, top), (right, bottom), (right - stroke * 1.15, bottom)], fill=255)
    tileMask = ImageChops.subtract (tileMask, cut)

    grad = gradient_image ((W, H), (tx, ty + tile), (tx + tile, ty))
    canvas.paste (grad, (0, 0), tileMask)

    # Word mark in the largest size that fits beside the tile, vertically centred.
    textLeft = tx + tile + 34 * s
    textRight = W - 16 * s
    tracking, bold = 12 * s, 2 * s
    fontSize = 160 * s
    while True:
        font = ImageFont.truetype (FONT_PATH, fontSize)
        l, t, r, b = text_box (font, "NORVIK", tracking, bold)
        if r - l <= textRight - textLeft:
            break
        fontSize -= s
    textX = textLeft - l
    textY = (H - (b - t)) // 2 - t
    mask, _ = tracked_text_mask ((W, H), (textX, textY), "NORVIK", font, tracking, bold)
    canvas.paste (Image.new ("RGB", (W, H), TEXT_COLOUR), (0, 0), mask)

    finish (canvas, (800, 331), path)


def draw_maker_wordmark (path):
    s = SUPERSAMPLE
    W, H = 900 * s, 349 * s
    canvas = Image.new ("RGBA", (W, H), (0, 0, 0, 0))

    font = ImageFont.truetype (FONT_PATH, 230 * s)
    tracking, bold = 30 * s, 3 * s
    l, t, r, b = text_box (font, "PELRO", tracking, bold)
    textW, textH = r - l, b - t
    barH, gap = 26 * s, 40 * s
    blockH = textH + gap + barH
    x0 = 14 * s
    y0 = (H - blockH) // 2
    assert x0 + textW <= W - 14 * s and blockH <= H - 20 * s, "PELRO does not fit"

    mask, _ = tracked_text_mask ((W, H), (x0 - l, y0 - t), "PELRO", font, tracking, bold)
    canvas.paste (Image.new ("RGB", (W, H), TEXT_COLOUR), (0, 0), mask)

    # Accent bar under the full width of the word, gradient from left to right.
    barTop = y0 + textH + gap
    barMask = Image.new ("L", (W, H), 0)
    ImageDraw.Draw (barMask).rounded_rectangle ((x0, barTop, x0 + textW, barTop + barH), radius=barH // 2, fill=255)
    grad = gradient_image ((W, H), (x0, 0), (x0 + textW, 0))
    canvas.paste (grad, (0, 0), barMask)

    finish (canvas, (900, 349), path)


if __name__ == "__main__":
    draw_company_mark (os.path.join (RESOURCES, "nk.png"))
    draw_maker_wordmark (os.path.join (RESOURCES, "pelro.png"))
