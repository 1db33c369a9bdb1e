#!/usr/bin/python3
"""Draws the glyph documents where the object draws them, for a look by eye.

Writes out/glyph_preview.svg and .png (a default 75 x 198 box with the four
staves, both clefs and a handful of notes with sharps, flats and ledger
lines) and out/glyph_sheet.png (each document on its own, its viewBox framed
and its reference line marked), and each document rendered on its own as
out/pitchstaff-NAME.png, which shows that it parses as it stands.  Needs rsvg-convert (Debian's librsvg2-bin).

    /usr/bin/python3 tools/preview_glyphs.py [--zoom 4]
"""

import argparse
import os
import re
import subprocess

from make_glyphs import ANCHORS, FILL, GLYPHS, REFERENCE_SPACE, REFERENCE_UNIT, ROOT

OUT = os.path.join(ROOT, "out")
BOX_WIDTH, BOX_HEIGHT = 75, 198
STAFF_MID = BOX_HEIGHT // 2
STAFF_SPACE = BOX_HEIGHT // 33
UNIT = STAFF_SPACE / REFERENCE_SPACE * REFERENCE_UNIT
LINE_RIGHT = BOX_WIDTH - STAFF_SPACE - 1
# name: (width, height, reference line below the top), from the generator's table
DOCUMENTS = {g.name[len("pitchstaff-"):]: (float(g.width), float(g.height), g.line_y) for g in GLYPHS}
ANCHOR = {name[len("anchor_"):]: value for name, value, _ in ANCHORS}
# (staff position above middle C, accidental, displacement, monophonic)
NOTES = (
    (24, 0, 0, True),     # F8, top line of the upper treble staff
    (17, -1, 1, False),   # B6 flat, a space of the upper treble staff
    (10, -1, 0, True),    # F5 flat, top line of the treble staff
    (4, +1, 0, True),     # G4 sharp, the treble clef's line
    (0, +1, 0, True),     # C#4 on its ledger line
    (-4, 0, 0, True),     # F3, the bass clef's line
    (-10, -1, 0, True),   # Gb2, bottom line of the bass staff
    (-12, 0, 0, True),    # C2 on its ledger line below the bass staff
    (-19, +1, 1, False),  # B0 sharp, a space of the lower bass staff
)


def document_path(name):
    return os.path.join(ROOT, "resources", f"pitchstaff-{name}.svg")


def glyph_path(name):
    with open(document_path(name), encoding="ascii") as f:
        return re.search(f'<path style="{FILL}" d="([^"]*)"', f.read()).group(1)


def placed(name, x, y):
    """The glyph with its document's top-left corner at (x, y), as the object draws it."""
    return (f'<path transform="translate({x:.3f} {y:.3f}) scale({UNIT})" '
            f'fill="black" d="{glyph_path(name)}"/>')


def line(x1, y1, x2, y2):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="black" stroke-width="1"/>'


def staff_lines():
    return [line(STAFF_SPACE, STAFF_MID + sign * k * STAFF_SPACE, LINE_RIGHT, STAFF_MID + sign * k * STAFF_SPACE)
            for k in (8, 9, 10, 11, 12, 1, 2, 3, 4, 5) for sign in (1, -1)]


def top(name, line_y):
    """Where a document's top goes so that its reference line lies at line_y."""
    return line_y - DOCUMENTS[name][2] * UNIT


def clefs():
    x = STAFF_SPACE + ANCHOR["clef_indent"] * UNIT
    return [placed("gclef", x, top("gclef", STAFF_MID - 2 * STAFF_SPACE)),
            placed("fclef", x, top("fclef", STAFF_MID + 2 * STAFF_SPACE))]


def ledger_places(position):
    """Ledger lines (in staff spaces below middle C) a head at this place needs."""
    places = [0] if position == 0 else []
    places += [m for m in (-6, -7, -13, -14, -15, -16) if position >= -2 * m]
    places += [m for m in (6, 7, 13, 14, 15, 16) if position <= -2 * m]
    return places


def note(position, accidental, displacement, mono):
    y = STAFF_MID - position * STAFF_SPACE / 2
    parts = [placed("notehead", (ANCHOR["head"] + ANCHOR["head_shift"] * displacement) * UNIT,
                    top("notehead", y))]
    left = ANCHOR["accidental" if mono else "chord_accidental"]
    left = (left + ANCHOR["accidental_shift"] * displacement) * UNIT
    if accidental > 0:
        parts.append(placed("sharp", left, top("sharp", y)))
    elif accidental < 0:
        parts.append(placed("flat", left, top("flat", y)))
    ledger_left, ledger_right = ANCHOR["ledger_left"] * UNIT, ANCHOR["ledger_right"] * UNIT
    parts += [line(ledger_left, STAFF_MID + m * STAFF_SPACE, ledger_right, STAFF_MID + m * STAFF_SPACE)
              for m in ledger_places(position)]
    return parts


def svg(width, height, zoom, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * zoom}" height="{height * zoom}" '
            f'viewBox="0 0 {width} {height}"><rect width="{width}" height="{height}" fill="white"/>'
            + "".join(body) + "</svg>\n")


def sheet(zoom):
    """Every document side by side, framed by its viewBox, reference line in red."""
    body, x = [], 4
    for name, (width, height, line_y) in DOCUMENTS.items():
        body.append(f'<g transform="translate({x} 4)">'
                    f'<rect width="{width}" height="{height}" fill="none" stroke="blue" stroke-width="0.3"/>'
                    f'<path fill="black" d="{glyph_path(name)}"/>'
                    f'<line x1="-2" y1="{line_y}" x2="{width + 2}" y2="{line_y}" stroke="red" stroke-width="0.3"/>'
                    "</g>")
        x += width + 8
    return svg(x, 180, zoom, body)


def render(name, text):
    source = os.path.join(OUT, name + ".svg")
    with open(source, "w", encoding="ascii") as f:
        f.write(text)
    subprocess.run(["rsvg-convert", "-o", os.path.join(OUT, name + ".png"), source], check=True)
    print(os.path.join(OUT, name + ".png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zoom", type=int, default=4)
    zoom = parser.parse_args().zoom
    os.makedirs(OUT, exist_ok=True)
    body = staff_lines() + clefs()
    for args in NOTES:
        body += note(*args)
    render("glyph_preview", svg(BOX_WIDTH, BOX_HEIGHT, zoom, body))
    render("glyph_sheet", sheet(zoom))
    for name in DOCUMENTS:
        subprocess.run(["rsvg-convert", "-z", str(zoom), "-b", "white", "-o",
                        os.path.join(OUT, f"pitchstaff-{name}.png"), document_path(name)], check=True)


if __name__ == "__main__":
    main()
