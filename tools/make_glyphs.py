#!/usr/bin/python3
"""Writes the five glyph documents in resources/ from an engraving font.

Run it only when the artwork changes; the build uses the documents it wrote
and never needs the font.  It needs Debian's python3-fonttools (hence
/usr/bin/python3) and the OTF fonts of Debian's lilypond-fonts package.

Each document is drawn so that one staff space of the font becomes
DOC_UNITS_PER_SPACE document units, because the object draws every glyph
scaled by staff_space / 6 * 0.26.  The object places each document by its
top-left corner, which fixes where the glyph's reference line (the clef's
line, the note's line or space) must lie below the top.  A glyph too large
for its document is scaled down around that line until it fits.

    /usr/bin/python3 tools/make_glyphs.py [--font FILE.otf] [--out DIR]
"""

import argparse
import glob
import os
import re
import sys
from typing import NamedTuple

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

DOC_UNITS_PER_SPACE = 6 / 0.26
# Kept free at the edges so that rounding never puts a point outside.
MARGIN = 0.05
FILL = "fill:#782121"
NEWLINE = "\r\n"
FONT_PATTERN = "/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"


class Glyph(NamedTuple):
    """One document: its name, the font glyph, size, reference line, layout."""
    name: str
    title: str
    source: str
    width: str      # as written in the document
    height: str
    line_y: float   # the reference line, in document units below the top
    align: str      # "left" (clefs) or "centre"
    grouped: bool = False  # the path sits inside a g element


GLYPHS = (
    Glyph("pitchstaff-gclef", "treble clef", "clefs.G", "64.51", "170.626", 106, "left"),
    Glyph("pitchstaff-fclef", "bass clef", "clefs.F", "69.5", "79.625", 20, "left"),
    Glyph("pitchstaff-notehead", "note head", "noteheads.s2", "27.183", "24.257", 11, "centre"),
    Glyph("pitchstaff-sharp", "sharp", "accidentals.sharp", "20.703", "72.385", 36, "centre"),
    Glyph("pitchstaff-flat", "flat", "accidentals.flat", "20.703", "72.385", 50, "centre", grouped=True),
)


def format_number(value):
    """At most three decimals, no trailing zeros, never "-0"."""
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class AbsolutePathPen(BasePen):
    """Collects path data with absolute M, L, C, Q and Z commands only."""

    def __init__(self):
        super().__init__(None)
        self.commands = []

    def _emit(self, letter, *points):
        numbers = [format_number(c) for point in points for c in point]
        self.commands.append(" ".join([letter] + numbers))

    def _moveTo(self, pt):
        self._emit("M", pt)

    def _lineTo(self, pt):
        self._emit("L", pt)

    def _curveToOne(self, pt1, pt2, pt3):
        self._emit("C", pt1, pt2, pt3)

    def _qCurveToOne(self, pt1, pt2):
        self._emit("Q", pt1, pt2)

    def _closePath(self):
        self.commands.append("Z")

    def _endPath(self):
        pass

    def data(self):
        return " ".join(self.commands)


def find_font():
    matches = sorted(glob.glob(FONT_PATTERN))
    if not matches:
        sys.exit("no font found at " + FONT_PATTERN + " (install lilypond-fonts)")
    return matches[-1]


def font_units_per_space(font):
    """The font's staff space in font units, from its own design table."""
    table = font.getTableData("LILY").decode("ascii")
    values = dict(re.findall(r"\((\w+) \. ([0-9.]+)\)", table))
    return float(values["staff_space"]) / float(values["design_size"]) * font["head"].unitsPerEm


def control_bounds(glyph_set, source):
    pen = ControlBoundsPen(glyph_set)
    glyph_set[source].draw(pen)
    return pen.bounds


def fit(glyph, bounds, true_scale):
    """Scale and offsets mapping font units into the document (y flipped)."""
    x_min, y_min, x_max, y_max = bounds
    width, height = float(glyph.width), float(glyph.height)
    scale = min(true_scale,
                (glyph.line_y - MARGIN) / y_max if y_max > 0 else true_scale,
                (height - glyph.line_y - MARGIN) / -y_min if y_min < 0 else true_scale,
                (width - 2 * MARGIN) / (x_max - x_min))
    if glyph.align == "left":
        x_offset = MARGIN - scale * x_min
    else:
        x_offset = (width - scale * (x_max - x_min)) / 2 - scale * x_min
    return scale, x_offset


def path_data(glyph_set, glyph, scale, x_offset):
    pen = AbsolutePathPen()
    glyph_set[glyph.source].draw(TransformPen(pen, (scale, 0, 0, -scale, x_offset, glyph.line_y)))
    return pen.data()


def document(glyph, data):
    path = f'<path style="{FILL}" d="{data}"/>'
    if glyph.grouped:
        body = ["  <g>", "    " + path, "  </g>"]
    else:
        body = ["  " + path]
    lines = [
        '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
        "<!-- Outline from the Emmentaler font, SIL Open Font License 1.1: see LICENSE-glyphs.txt -->",
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" id="{glyph.name}"'
        f' x="0px" y="0px" width="{glyph.width}px" height="{glyph.height}px"'
        f' viewBox="0 0 {glyph.width} {glyph.height}">',
        f"  <title>{glyph.title}</title>",
        *body,
        "</svg>",
    ]
    return NEWLINE.join(lines) + NEWLINE


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=None, help="the OTF font to read")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "resources"))
    args = parser.parse_args()
    font = TTFont(args.font or find_font())
    glyph_set = font.getGlyphSet()
    true_scale = DOC_UNITS_PER_SPACE / font_units_per_space(font)
    for glyph in GLYPHS:
        scale, x_offset = fit(glyph, control_bounds(glyph_set, glyph.source), true_scale)
        text = document(glyph, path_data(glyph_set, glyph, scale, x_offset))
        with open(os.path.join(args.out, glyph.name + ".svg"), "w", encoding="ascii", newline="") as out:
            out.write(text)
        print(f"{glyph.name}: {100 * scale / true_scale:.1f}% of true size, {len(text)} bytes")


if __name__ == "__main__":
    main()
