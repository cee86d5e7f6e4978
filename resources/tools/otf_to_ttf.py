#!/usr/bin/env python3
"""Converts an OpenType/CFF font into a TrueType (glyf) font.

Cubic CFF outlines become quadratic TrueType outlines through fontTools' cu2qu
(largest error 1 font unit, contours reversed to TrueType's clockwise order).
Every other table is kept as it is, so the family, style and licence names of
the source font stay unchanged. The result is unhinted.

Usage: otf_to_ttf.py SOURCE.otf DEST.ttf
"""

import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

MAX_ERROR_UNITS = 1.0


def quadratic_glyphs (font):
    glyphSet = font.getGlyphSet()
    result = {}
    for name in font.getGlyphOrder():
        ttPen = TTGlyphPen (glyphSet)
        glyphSet[name].draw (Cu2QuPen (ttPen, MAX_ERROR_UNITS, reverse_direction=True))
        result[name] = ttPen.glyph()
    return result


def convert (sourcePath, destPath):
    font = TTFont (sourcePath, recalcTimestamp=False)
    if font.sfntVersion != "OTTO" or "CFF " not in font:
        sys.exit (sourcePath + " is not an OpenType/CFF font")

    glyphOrder = font.getGlyphOrder()
    font["loca"] = newTable ("loca")
    font["glyf"] = glyf = newTable ("glyf")
    glyf.glyphOrder = glyphOrder
    glyf.glyphs = quadratic_glyphs (font)
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    glyf.compile (font)

    # Left side bearings follow the new outlines' bounds.
    hmtx = font["hmtx"]
    for name, glyph in glyf.glyphs.items():
        if hasattr (glyph, "xMin"):
            hmtx[name] = (hmtx[name][0], glyph.xMin)

    # TrueType needs the version 1.0 'maxp' table.
    font["maxp"] = maxp = newTable ("maxp")
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = 0
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = 0
    maxp.maxComponentElements = max (len (getattr (g, "components", [])) for g in glyf.glyphs.values())
    maxp.compile (font)

    # Glyph names move into 'post' (format 2), as CFF held them before.
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyphOrder

    font.sfntVersion = "\000\001\000\000"
    font.save (destPath)


if __name__ == "__main__":
    if len (sys.argv) != 3:
        sys.exit (__doc__)
    convert (sys.argv[1], sys.argv[2])
