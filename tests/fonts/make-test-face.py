#!/usr/bin/python3
"""Makes a face the tests need and no package has, from a packaged one, with fontTools:

    make-test-face.py restricted SOURCE.ttf OUT.ttf
        "Impaginatore Restricted": the face renamed, its licence restricting embedding
        (OS/2 fsType 2)
    make-test-face.py cff2 SOURCE.otf OUT.otf
        "Impaginatore CFF2": the outlines of an OpenType CFF face as CFF2, renamed
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont


def rename(font, family, postscript):
    """Names the face `family` (regular style) in every name that fontconfig and Qt read."""
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 21, 22)]
    for name_id, value in ((1, family), (2, "Regular"), (3, postscript), (4, family),
                           (6, postscript)):
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)


def restricted(font):
    rename(font, "Impaginatore Restricted", "ImpaginatoreRestricted")
    font["OS/2"].fsType = 2


def cff2(font):
    # Each glyph drawn again as a CFF2 charstring (no width, no hints, no subroutines), so that
    # nothing of the CFF program's own conventions is carried over.
    glyphs = font.getGlyphSet()
    charstrings = {}
    for glyph in font.getGlyphOrder():
        pen = T2CharStringPen(None, glyphs, CFF2=True)
        glyphs[glyph].draw(pen)
        charstrings[glyph] = pen.getCharString()
    del font["CFF "]
    FontBuilder(font=font).setupCFF2(charstrings)
    if "PCLT" in font:
        del font["PCLT"]  # names the source face
    rename(font, "Impaginatore CFF2", "ImpaginatoreCFF2")


def main():
    kind, source, out = sys.argv[1:]
    font = TTFont(source)
    {"restricted": restricted, "cff2": cff2}[kind](font)
    font.save(out, reorderTables=True)


if __name__ == "__main__":
    main()
