#!/usr/bin/python3
"""Writes the glyph documents in resources/ (the seven signs from an engraving
font, the note labels' letters, digits and signs from this file's own
strokes) and display/glyph_metrics.h, the header painting and tests read
them by.

The tables below are the one place of the glyphs' measurements: each
document's size and reference line, the document units of a staff space,
the colour marker and where painting puts the glyphs across the box.  Change
them here, then run this again; the header is never edited by hand.

Run it only when the artwork changes; the build uses the documents and the
header it wrote and never needs the font.  Writing the documents needs
Debian's python3-fonttools (hence /usr/bin/python3) and the OTF fonts of
Debian's lilypond-fonts package; --labels (the label documents and the
header), --header-only and --check need neither.

The labels beside the heads are this project's own artwork: each character
is a few strokes (straight lines and elliptic arcs) on a grid LABEL_CAP
units high, drawn LABEL_STROKE wide with round ends and joins, and written
as the union of the strokes' outlines (quadrilaterals and polygons of one
winding, filled by the nonzero rule).

Each document is drawn so that one staff space of the font becomes
DOC_UNITS_PER_SPACE document units, because the object draws every glyph
scaled by staff_space / REFERENCE_SPACE * REFERENCE_UNIT.  The object places
each document by its top-left corner, which fixes where the glyph's
reference line (the clef's line, the note's line or space) must lie below
the top.  A glyph too large for its document is scaled down around that
line until it fits; a glyph may instead take another's scale, so that the
signs of one chord match.

The header also holds each document's ink, read back from the documents'
own path data: its bounding box and, for the signs and the head, its
outline as bands of BAND_SPACES of a staff space, counted from the
reference line, each with the ink's left and right edge within it. The
engraved layout spaces signs by these bands.

    /usr/bin/python3 tools/make_glyphs.py [--font FILE.otf] [--out DIR]
    /usr/bin/python3 tools/make_glyphs.py --header-only | --check
"""

import argparse
import glob
import os
import re
import sys
from typing import NamedTuple

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
HEADER = os.path.join(ROOT, "display", "glyph_metrics.h")

# A staff space of REFERENCE_SPACE pixels (the default 198-high box) draws
# one document unit REFERENCE_UNIT wide; painting scales in that order, so
# that the default box gets exactly REFERENCE_UNIT.
REFERENCE_SPACE = 6
REFERENCE_UNIT = 0.26
DOC_UNITS_PER_SPACE = REFERENCE_SPACE / REFERENCE_UNIT
# Kept free at the edges so that rounding never puts a point outside.
MARGIN = 0.05
# The fill every document is stored with; the object writes the box's colour
# over its six digits.
FILL = "fill:#782121"
NEWLINE = "\r\n"
FONT_PATTERN = "/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"


def format_number(value):
    """At most three decimals, no trailing zeros, never "-0"."""
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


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
    scale_of: str = ""     # drawn at this other glyph's scale
    banded: bool = False   # the header holds its outline as bands
    strokes: tuple = ()    # a label's strokes, drawn by this tool rather than the font


FONT_GLYPHS = (
    Glyph("pitchstaff-gclef", "treble clef", "clefs.G", "64.51", "170.626", 106, "left"),
    Glyph("pitchstaff-fclef", "bass clef", "clefs.F", "69.5", "79.625", 20, "left"),
    Glyph("pitchstaff-notehead", "note head", "noteheads.s2", "27.183", "24.257", 11, "centre",
          banded=True),
    Glyph("pitchstaff-sharp", "sharp", "accidentals.sharp", "20.703", "72.385", 36, "centre",
          banded=True),
    Glyph("pitchstaff-flat", "flat", "accidentals.flat", "20.703", "72.385", 50, "centre",
          grouped=True, banded=True),
    Glyph("pitchstaff-natural", "natural", "accidentals.natural", "20.703", "72.385", 36, "centre",
          scale_of="pitchstaff-sharp", banded=True),
    Glyph("pitchstaff-doublesharp", "double sharp", "accidentals.doublesharp", "20.703", "72.385", 36,
          "centre", scale_of="pitchstaff-sharp", banded=True),
)

# ---- the labels' characters ----
#
# A character is strokes on a grid LABEL_CAP high (y down from the cap line
# to the base line) and its width across; a stroke is a list of points, and
# ("arc", cx, cy, rx, ry, from, to) stands for the points of an elliptic arc
# (angles in degrees, counter-clockwise with y up, as a reader sees them).

LABEL_CAP = 16
LABEL_STROKE = 3
LABEL_MARGIN = 0.05
ARC_STEPS = 16
JOIN_SIDES = 12


def arc(cx, cy, rx, ry, start, end):
    return ("arc", cx, cy, rx, ry, start, end)


def mirrored(strokes, width):
    """The strokes turned half a turn about the middle of the character."""
    out = []
    for stroke in strokes:
        turned = []
        for item in stroke:
            if item[0] == "arc":
                _, cx, cy, rx, ry, start, end = item
                turned.append(arc(width - cx, LABEL_CAP - cy, rx, ry, start + 180, end + 180))
            else:
                turned.append((width - item[0], LABEL_CAP - item[1]))
        out.append(turned)
    return out


SIX = [[arc(4.5, 8, 4.5, 8, 60, 180), (0, 11.5)], [arc(4.5, 11.5, 4.5, 4.5, 0, 360)]]

# name suffix, title, width, strokes
LABEL_CHARACTERS = (
    ("A", "label A", 10, [[(0, 16), (5, 0), (10, 16)], [(1.72, 10.5), (8.28, 10.5)]]),
    ("B", "label B", 10, [[(0, 0), (0, 16)],
                          [(0, 0), arc(5.5, 3.75, 3.75, 3.75, 90, -90), (0, 7.5)],
                          [(0, 7.5), arc(5.75, 11.75, 4.25, 4.25, 90, -90), (0, 16)]]),
    ("C", "label C", 10, [[arc(5, 8, 5, 8, 45, 315)]]),
    ("D", "label D", 10, [[(0, 0), (0, 16)],
                          [(0, 0), arc(4, 8, 6, 8, 90, -90), (0, 16)]]),
    ("E", "label E", 10, [[(10, 0), (0, 0), (0, 16), (10, 16)], [(0, 8), (7, 8)]]),
    ("F", "label F", 10, [[(10, 0), (0, 0), (0, 16)], [(0, 8), (7, 8)]]),
    ("G", "label G", 10, [[arc(5, 8, 5, 8, 45, 320)], [(5.5, 9), (10, 9), (10, 14.5)]]),
    ("0", "label 0", 9, [[arc(4.5, 8, 4.5, 8, 0, 360)]]),
    ("1", "label 1", 9, [[(1.5, 3.5), (5.5, 0), (5.5, 16)]]),
    ("2", "label 2", 9, [[arc(4.5, 4.5, 4.5, 4.5, 160, -40), (0, 16), (9, 16)]]),
    ("3", "label 3", 9, [[arc(4.5, 4, 4.25, 4, 150, -90)], [arc(4.5, 12, 4.5, 4, 90, -150)]]),
    ("4", "label 4", 9, [[(6.5, 16), (6.5, 0), (0, 11), (9, 11)]]),
    ("5", "label 5", 9, [[(8.5, 0), (1, 0), (0.6, 7.4)], [arc(4.5, 11, 4.5, 5, 130, -150)]]),
    ("6", "label 6", 9, SIX),
    ("7", "label 7", 9, [[(0, 0), (9, 0), (3, 16)]]),
    ("8", "label 8", 9, [[arc(4.5, 3.75, 4, 3.75, 0, 360)], [arc(4.5, 11.75, 4.5, 4.25, 0, 360)]]),
    ("9", "label 9", 9, mirrored(SIX, 9)),
    ("minus", "label minus", 7, [[(0, 9), (7, 9)]]),
    ("sharp", "label sharp", 9, [[(3, 0.5), (2.5, 16)], [(7, 0), (6.5, 15.5)],
                                 [(0, 6), (9, 4)], [(0, 12), (9, 10)]]),
    ("flat", "label flat", 7, [[(0, 0), (0, 16)],
                               [(0, 9.5), (3, 7.8), (5.6, 8.2), (6.4, 10.2), (4.8, 13), (0, 16)]]),
)


def label_glyph(suffix, title, width, strokes):
    ink_width = width + LABEL_STROKE
    ink_height = LABEL_CAP + LABEL_STROKE
    return Glyph(f"pitchstaff-label-{suffix}", title, "", format_number(ink_width + 2 * LABEL_MARGIN),
                 format_number(ink_height + 2 * LABEL_MARGIN), ink_height / 2 + LABEL_MARGIN,
                 "left", strokes=tuple(tuple(stroke) for stroke in strokes))


LABEL_GLYPHS = tuple(label_glyph(*c) for c in LABEL_CHARACTERS)

GLYPHS = FONT_GLYPHS + LABEL_GLYPHS

# The height of an outline band, in staff spaces: an eighth, so that the
# bands of signs a step apart line up.
BAND_SPACES = 0.125

# Where painting puts the glyphs across the box, in document units: the
# name in the header, the value, what it places.
ANCHORS = (
    ("anchor_clef_indent", 2, "a clef's left edge, right of where the staff lines start"),
    ("anchor_head", 173, "a note head's left edge, from the box's left edge"),
    ("anchor_head_shift", 24, "a chord head's move right per step of its displacement"),
    ("anchor_accidental", 138, "the left edge of a single note's sharp or flat"),
    ("anchor_chord_accidental", 112, "the left edge of a chord note's sharp or flat"),
    ("anchor_accidental_shift", 16, "a chord accidental's move right per step of displacement"),
    ("anchor_ledger_left", 162, "where a ledger line starts"),
    ("anchor_ledger_right", 208, "where a ledger line ends"),
)


def absolute_path_pen():
    """A pen collecting path data with absolute M, L, C, Q and Z commands only."""
    from fontTools.pens.basePen import BasePen

    class AbsolutePathPen(BasePen):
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

    return AbsolutePathPen()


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
    from fontTools.pens.boundsPen import ControlBoundsPen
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
    from fontTools.pens.transformPen import TransformPen
    pen = absolute_path_pen()
    glyph_set[glyph.source].draw(TransformPen(pen, (scale, 0, 0, -scale, x_offset, glyph.line_y)))
    return pen.data()


def document(glyph, data):
    path = f'<path style="{FILL}" d="{data}"/>'
    if glyph.grouped:
        body = ["  <g>", "    " + path, "  </g>"]
    else:
        body = ["  " + path]
    origin = ("<!-- Drawn by tools/make_glyphs.py from its own strokes, MIT License: see LICENSE -->"
              if glyph.strokes else
              "<!-- Outline from the Emmentaler font, SIL Open Font License 1.1: see LICENSE-glyphs.txt -->")
    lines = [
        '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
        origin,
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" id="{glyph.name}"'
        f' x="0px" y="0px" width="{glyph.width}px" height="{glyph.height}px"'
        f' viewBox="0 0 {glyph.width} {glyph.height}">',
        f"  <title>{glyph.title}</title>",
        *body,
        "</svg>",
    ]
    return NEWLINE.join(lines) + NEWLINE


# ---- the labels' outlines ----

def stroke_points(stroke):
    """A stroke's centre line as points, arcs cut into ARC_STEPS pieces."""
    import math
    points = []
    for item in stroke:
        if item[0] == "arc":
            _, cx, cy, rx, ry, start, end = item
            for k in range(ARC_STEPS + 1):
                t = math.radians(start + (end - start) * k / ARC_STEPS)
                points.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
        else:
            points.append(item)
    return points


def oriented(polygon):
    """The polygon wound clockwise on the page (y down), as every outline of
    a label is, so that their union fills by the nonzero rule."""
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(polygon, polygon[1:] + polygon[:1]))
    return polygon if area > 0 else polygon[::-1]


def stroke_outlines(points, half):
    """Each piece as a quadrilateral, each point as a round join."""
    import math
    outlines = []
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        length = math.hypot(x2 - x1, y2 - y1)
        if length < 1e-9:
            continue
        nx, ny = -(y2 - y1) / length * half, (x2 - x1) / length * half
        outlines.append(oriented([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny),
                                  (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)]))
    joins = points if len(points) < 3 or points[0] != points[-1] else points[:-1]
    for x, y in joins:
        outlines.append(oriented([(x + half * math.cos(2 * math.pi * k / JOIN_SIDES),
                                   y + half * math.sin(2 * math.pi * k / JOIN_SIDES))
                                  for k in range(JOIN_SIDES)]))
    return outlines


def label_path_data(glyph):
    offset = LABEL_MARGIN + LABEL_STROKE / 2
    commands = []
    for stroke in glyph.strokes:
        for polygon in stroke_outlines(stroke_points(stroke), LABEL_STROKE / 2):
            moved = [(x + offset, y + offset) for x, y in polygon]
            commands.append("M " + " ".join(format_number(c) for c in moved[0]))
            commands += ["L " + " ".join(format_number(c) for c in p) for p in moved[1:]]
            commands.append("Z")
    return " ".join(commands)


def write_labels(folder):
    for glyph in LABEL_GLYPHS:
        text = document(glyph, label_path_data(glyph))
        with open(os.path.join(folder, glyph.name + ".svg"), "w", encoding="ascii", newline="") as out:
            out.write(text)
        print(f"{glyph.name}: {len(text)} bytes")


# ---- the ink, read back from the documents ----

PATH_DATA = re.compile(r' d="([^"]*)"')
CURVE_STEPS = 24


def outline_segments(data):
    """The path data (absolute M, L, C, Q, Z, as this tool writes it) as
    straight segments, curves cut into CURVE_STEPS pieces."""
    tokens = data.split()
    segments = []
    i = 0
    start = current = None

    def numbers(count):
        nonlocal i
        values = [float(t) for t in tokens[i:i + count]]
        i += count
        return [(values[k], values[k + 1]) for k in range(0, count, 2)]

    while i < len(tokens):
        command = tokens[i]
        i += 1
        if command == "M":
            start = current = numbers(2)[0]
        elif command == "L":
            point = numbers(2)[0]
            segments.append((current, point))
            current = point
        elif command in ("C", "Q"):
            controls = numbers(6 if command == "C" else 4)
            points = [current] + controls
            previous = current
            for step in range(1, CURVE_STEPS + 1):
                t = step / CURVE_STEPS
                layer = points
                while len(layer) > 1:  # de Casteljau
                    layer = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
                             for a, b in zip(layer, layer[1:])]
                segments.append((previous, layer[0]))
                previous = layer[0]
            current = previous
        elif command == "Z":
            if current != start:
                segments.append((current, start))
            current = start
        else:
            sys.exit(f"path command {command} is not one this tool writes")
    return segments


def band_extent(segments, top, bottom):
    """The ink's left and right edge between top and bottom, or None: the
    outline's parts inside the band bound the fill inside it."""
    xs = []
    for (x1, y1), (x2, y2) in segments:
        low, high = min(y1, y2), max(y1, y2)
        if high < top or low > bottom:
            continue
        if y1 == y2:
            xs += [x1, x2]
            continue
        for y in (max(low, top), min(high, bottom)):
            xs.append(x1 + (x2 - x1) * (y - y1) / (y2 - y1))
    return (min(xs), max(xs)) if xs else None


class Ink(NamedTuple):
    box: tuple    # left, top, right, bottom
    bands: list   # (top, bottom, left, right)


def ink_of(glyph, text):
    match = PATH_DATA.search(text)
    if not match:
        sys.exit(f"{glyph.name}: no path data")
    segments = outline_segments(match.group(1))
    xs = [x for segment in segments for x, _ in segment]
    ys = [y for segment in segments for _, y in segment]
    box = (min(xs), min(ys), max(xs), max(ys))
    bands = []
    if glyph.banded:
        h = BAND_SPACES * DOC_UNITS_PER_SPACE
        first = int((box[1] - glyph.line_y) // h)
        last = int(-((glyph.line_y - box[3]) // h))  # rounded up
        for k in range(first, last):
            top, bottom = glyph.line_y + k * h, glyph.line_y + (k + 1) * h
            extent = band_extent(segments, top, bottom)
            if extent:
                bands.append((top, bottom) + extent)
    return Ink(box, bands)


def read_inks(folder):
    inks = []
    for glyph in GLYPHS:
        path = os.path.join(folder, glyph.name + ".svg")
        with open(path, encoding="ascii") as f:
            inks.append(ink_of(glyph, f.read()))
    return inks


def outward(value, up):
    """Three decimals, rounded away from the ink's inside."""
    scaled = value * 1000
    rounded = -(-scaled // 1) if up else scaled // 1
    return format_number(rounded / 1000)


def ink_lines(inks):
    rows, bands = [], []
    for glyph, ink in zip(GLYPHS, inks):
        left, top, right, bottom = ink.box
        rows.append(f"    {{{outward(left, False)}, {outward(top, False)}, {outward(right, True)}, "
                    f"{outward(bottom, True)}, {len(bands)}, {len(ink.bands)}}}, /* {glyph.title} */")
        for b_top, b_bottom, b_left, b_right in ink.bands:
            bands.append(f"    {{{format_number(b_top)}, {format_number(b_bottom)}, "
                         f"{outward(b_left, False)}, {outward(b_right, True)}}},")
    return [
        "/* A band of a glyph's outline: between top and bottom (below the",
        " * document's top) its ink lies between left and right. */",
        "struct ink_band {",
        "    double top, bottom, left, right;",
        "};",
        "",
        "/* A glyph's ink: its bounding box in the document, and its bands, if any,",
        " * band_count of them from glyph_ink_bands[first_band], top first. */",
        "struct glyph_ink {",
        "    double left, top, right, bottom;",
        "    int first_band, band_count;",
        "};",
        "",
        f"/* Bands of {format_number(BAND_SPACES)} staff space, counted from each glyph's reference line. */",
        f"constexpr double ink_band_spaces = {format_number(BAND_SPACES)};",
        "",
        f"constexpr std::array<glyph_ink, {len(GLYPHS)}> glyph_ink_table = {{{{",
        *rows,
        "}};",
        "",
        f"constexpr std::array<ink_band, {len(bands)}> glyph_ink_bands = {{{{",
        *bands,
        "}};",
        "",
    ]


def header(inks):
    """The text of display/glyph_metrics.h, with the documents' ink."""
    entries = [f'{{"{g.name}", {g.width}, {g.height}, {format_number(g.line_y)}}},' for g in GLYPHS]
    rows = [f"    {entry:<46} /* {g.title} */" for entry, g in zip(entries, GLYPHS)]
    anchors = []
    for name, value, what in ANCHORS:
        anchors += [f"/* {what} */", f"constexpr double {name} = {format_number(value)};"]
    lines = [
        "/*",
        " * glyph_metrics.h: the measurements of the glyph documents in",
        " * resources/, their ink, and where painting places them, in document",
        " * units.",
        " *",
        " * Written by tools/make_glyphs.py with the documents, from its tables;",
        " * change them there and run it again rather than editing this file.",
        " */",
        "#ifndef PITCHSTAFF_GLYPH_METRICS_H",
        "#define PITCHSTAFF_GLYPH_METRICS_H",
        "",
        "#include <array>",
        "",
        "struct glyph_metrics {",
        "    const char *id;  /* the document's id and its resource name */",
        "    double width;    /* the document's size, as written in it */",
        "    double height;",
        "    double line_y;   /* its reference line (the clef's line, the note's line",
        "                        or space), below the top */",
        "};",
        "",
        "/* In the order of the glyph slots: treble clef, bass clef, note head,",
        " * sharp, flat, natural, double sharp, then the labels' characters: the",
        " * letters A to G, the digits 0 to 9, minus, sharp and flat. */",
        f"constexpr std::array<glyph_metrics, {len(GLYPHS)}> glyph_table = {{{{",
        *rows,
        "}};",
        "",
        "/* A staff space of glyph_reference_space pixels draws a document unit",
        " * glyph_reference_unit wide. */",
        f"constexpr double glyph_reference_space = {format_number(REFERENCE_SPACE)};",
        f"constexpr double glyph_reference_unit = {format_number(REFERENCE_UNIT)};",
        "",
        "/* The size of one document unit on staves `staff_space` apart. */",
        "constexpr double glyph_unit_for_space(double staff_space)",
        "{",
        "    return staff_space / glyph_reference_space * glyph_reference_unit;",
        "}",
        "",
        "/* The fill every document is stored with; the box's colour is written",
        " * over the six digits after the '#'. */",
        f'constexpr char glyph_colour_marker[] = "{FILL}";',
        "",
        *anchors,
        "",
        *ink_lines(inks),
        "#endif",
    ]
    return "\n".join(lines) + "\n"


def write_header(path, folder):
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write(header(read_inks(folder)))
    print(f"{os.path.normpath(path)}: written")


def check_header(path, folder):
    """Exit 1 when the header is not what the tables and documents give."""
    with open(path, encoding="ascii", newline="") as f:
        if f.read() == header(read_inks(folder)):
            return
    sys.exit(f"{os.path.normpath(path)} is not what tools/make_glyphs.py writes: run it with --header-only")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=None, help="the OTF font to read")
    parser.add_argument("--out", default=os.path.join(ROOT, "resources"))
    parser.add_argument("--header", default=HEADER, help="where the header goes")
    parser.add_argument("--header-only", action="store_true", help="write the header alone")
    parser.add_argument("--check", action="store_true", help="only check the header")
    parser.add_argument("--labels", action="store_true",
                        help="write the label documents and the header, without the font")
    args = parser.parse_args()
    if args.check:
        check_header(args.header, args.out)
        return
    if args.header_only:
        write_header(args.header, args.out)
        return
    write_labels(args.out)
    if args.labels:
        write_header(args.header, args.out)
        return
    from fontTools.ttLib import TTFont
    font = TTFont(args.font or find_font())
    glyph_set = font.getGlyphSet()
    true_scale = DOC_UNITS_PER_SPACE / font_units_per_space(font)
    scales = {}
    for glyph in FONT_GLYPHS:
        bounds = control_bounds(glyph_set, glyph.source)
        scale, x_offset = fit(glyph, bounds, true_scale)
        if glyph.scale_of:
            scale = scales[glyph.scale_of]
            x_offset = (float(glyph.width) - scale * (bounds[2] - bounds[0])) / 2 - scale * bounds[0]
        scales[glyph.name] = scale
        text = document(glyph, path_data(glyph_set, glyph, scale, x_offset))
        with open(os.path.join(args.out, glyph.name + ".svg"), "w", encoding="ascii", newline="") as out:
            out.write(text)
        print(f"{glyph.name}: {100 * scale / true_scale:.1f}% of true size, {len(text)} bytes")
    write_header(args.header, args.out)


if __name__ == "__main__":
    main()
