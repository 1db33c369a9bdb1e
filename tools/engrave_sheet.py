#!/usr/bin/python3
"""Paints a sheet of hard chords for the eye: each chord as written and
with `engrave 1`, side by side in one PNG, and beside them verovio's
engraving of the same notes where node and the benchmark's verovio
(bench/peers, `npm ci` there) are installed, and LilyPond's where Debian's
lilypond is. Then rows of the chords that need the most room, in boxes
30, 40 and 55 wide (as written and engraved only). A tool for looking
before and after a change of the layout, not a test: it judges nothing.

    /usr/bin/python3 tools/engrave_sheet.py [BUILD_DIR] [--scale N] [--out FILE]

Needs the build's plexo and Debian's python3-pil; verovio's and LilyPond's
pictures also need rsvg-convert (librsvg2-bin), verovio's node. `make
engrave-sheet` installs the Debian packages.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# The chords: a name for the row and the notes, as the box takes them.
CHORDS = (
    ("flat, natural, sharp on one place", "Cb4 C4 C#4"),
    ("a unison beside a second", "C4 C#4 D4"),
    ("a unison beside a second", "E4 F4 F#4"),
    ("a unison beside a second, low", "Ab2 A2 A#2"),
    ("five notes in a third", "C4 C#4 D4 D#4 E4"),
    ("a natural", "F4 F#4"),
    ("five sharps", "F#4 G#4 A#4 C#5 D#5"),
    ("six flats", "Db4 Eb4 Gb4 Ab4 Bb4 Db5"),
    ("five flats, bass", "Bb2 Db3 Eb3 Gb3 Ab3"),
    ("octaves of flats", "Bb3 Eb4 Gb4 Bb4 Eb5"),
    ("cluster", "C4 D4 E4 F4 G4"),
    ("sharps in a sixth", "F#4 A#4 C#5 D#5"),
    ("flat above a sharp", "C#4 Ab4"),
    ("two sharps a seventh apart", "C#4 B#4"),
    ("mixed signs", "Eb4 G4 B4 D#5 F#5"),
    ("ledger and signs", "A#3 C#4 E4"),
    ("high ledger", "A5 C#6 E6"),
    ("low ledger", "Eb2 G2 Bb2"),
    ("naturals and flats", "Bb3 B3 Eb4 E4"),
    ("seconds with signs", "C#4 D#4 E#4 F#4"),
    ("octave sharps", "F#3 F#4 F#5"),
    ("a thirteen-note cluster", "C4 Db4 D4 Eb4 E4 F4 F#4 G4 Ab4 A4 Bb4 B4 C5"),
    ("two unisons a second apart", "C#4 Db4 D4 D#4 Eb4"),
    ("two unisons a second apart", "Bb3 B3 C4 C#4 D4"),
    ("seven sharps in a scale", "C#4 D#4 E#4 F#4 G#4 A#4 B#4"),
    ("five flats by step", "Bb3 Cb4 Db4 Eb4 Fb4"),
    ("seven flats in thirds", "Cb4 Eb4 Gb4 Bb4 Db5 Fb5 Ab5"),
)

# The chords that need the most room, again in narrow boxes: the widths.
NARROW_CHORDS = (
    "C4 C#4 D4 D#4 E4",
    "F#4 G#4 A#4 C#5 D#5",
    "C4 Db4 D4 Eb4 E4 F4 F#4 G4 Ab4 A4 Bb4 B4 C5",
    "C#4 D#4 E#4 F#4 G#4 A#4 B#4",
    "C4 E4 G#4",
)
NARROW_WIDTHS = (30, 40, 55)


def narrow_rows():
    """The narrow boxes' rows: a label, the notes and the box's width."""
    return [(f"in a box {width} wide", notes, width)
            for notes in NARROW_CHORDS for width in NARROW_WIDTHS]


def script_text(rows):
    """Each row (label, notes, box width or None) as written, then engraved."""
    lines = ["# the engraving sheet: each chord as written, then engraved"]
    for i, (_, notes, width) in enumerate(rows):
        pairs = " ".join(f"{n} 100" for n in notes.split())
        lines += [".new pitchstaff @mode 1"]
        if width:
            lines += [f".size {width} 198"]
        lines += [
            f"chord {pairs}",
            f".paint sheet-{i}-written.png",
            "engrave 1",
            f".paint sheet-{i}-engraved.png",
        ]
    return "\n".join(lines) + "\n"


# LilyPond's names: the letter, then "is" or "es", then the octave marks
# from C3 up.
def lilypond_note(name, forced):
    letter, sign, octave = name[0].lower(), name[1:-1], int(name[-1])
    marks = "'" * (octave - 3) if octave >= 3 else "," * (3 - octave)
    return letter + {"#": "is", "b": "es", "": ""}[sign] + marks + ("!" if forced else "")


LETTERS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def lilypond_text(notes):
    """One measure on the box's four staves, each staff's notes as one
    stemless chord, naturals forced where a place holds an altered note,
    as the verovio column's document has them."""
    names = notes.split()
    midi = {n: LETTERS[n[0]] + 12 * (int(n[-1]) + 1) for n in names}
    def forced(n):
        return len(n) == 2 and any(m != n and midi[m] == midi[n] and len(m) == 3 for m in names)
    def staff_of(n):
        m = midi[n]
        return 0 if m >= 84 else 1 if m >= 60 else 2 if m >= 36 else 3
    staves = []
    for k, clef in enumerate(("treble^15", "treble", "bass", "bass_15")):
        on = [lilypond_note(n, forced(n)) for n in names if staff_of(n) == k]
        music = f"<{' '.join(on)}>1" if on else "s1"
        staves.append(f'  \\new Staff {{ \\cadenzaOn \\clef "{clef}" \\omit Staff.TimeSignature '
                      f'{music} }}')
    return ('\\version "2.24.0"\n\\header { tagline = ##f }\n'
            '\\layout { \\context { \\Voice \\omit Stem } '
            '\\context { \\Score \\omit BarNumber \\omit BarLine \\omit SpanBar } }\n'
            '\\score { \\new PianoStaff <<\n' + "\n".join(staves) + '\n>> }\n')


def lilypond_pictures(chords, folder, scale):
    """LilyPond's engraving of each chord as sheet-N-lilypond.png, when
    Debian's lilypond is installed; False otherwise."""
    if not (shutil.which("lilypond") and shutil.which("rsvg-convert")):
        return False
    for i, (_, notes, _) in enumerate(chords):
        source = os.path.join(folder, f"sheet-{i}.ly")
        with open(source, "w", encoding="ascii") as f:
            f.write(lilypond_text(notes))
        subprocess.run(["lilypond", "-s", "-dbackend=svg", "-dcrop", "-o",
                        os.path.join(folder, f"sheet-{i}-lilypond"), source], check=True,
                       cwd=folder)
        svg = os.path.join(folder, f"sheet-{i}-lilypond.cropped.svg")
        subprocess.run(["rsvg-convert", "--zoom", str(scale * 1.0), "-b", "white", "-o",
                        os.path.join(folder, f"sheet-{i}-lilypond.png"), svg], check=True)
    return True


def verovio_pictures(chords, folder, scale):
    """verovio's engraving of each chord as sheet-N-verovio.png, when the
    benchmark's verovio is installed; False otherwise."""
    peers = os.path.join(ROOT, "bench", "peers")
    if not (shutil.which("node") and shutil.which("rsvg-convert")
            and os.path.isdir(os.path.join(peers, "node_modules", "verovio"))):
        return False
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engrave_sheet_verovio.mjs")
    notes = ";".join(notes for _, notes, _ in chords)
    with open(script, encoding="utf-8") as source:
        subprocess.run(["node", "--input-type=module", "-"], stdin=source, check=True, cwd=peers,
                       env=dict(os.environ, SHEET_FOLDER=folder, SHEET_CHORDS=notes))
    for i in range(len(chords)):
        svg = os.path.join(folder, f"sheet-{i}-verovio.svg")
        subprocess.run(["rsvg-convert", "--zoom", str(scale), "-b", "white", "-o",
                        svg[:-4] + ".png", svg], check=True)
    return True


def compose(chords, folder, peers, out):
    """The sheet: a row for each of `chords`, its pictures in the columns
    written, engraved and each of `peers`; a row without a peer's picture
    leaves its place blank."""
    from PIL import Image, ImageDraw

    columns = ["written", "engraved"] + peers

    def picture(i, column):
        path = os.path.join(folder, f"sheet-{i}-{column}.png")
        if not os.path.exists(path):
            return Image.new("RGB", (1, 1), "white")
        return Image.open(path).convert("RGB")

    rows = [[picture(i, c) for c in columns] for i in range(len(chords))]
    label_width, pad, title = 260, 12, 24
    widths = [max(row[k].width for row in rows) for k in range(len(columns))]
    heights = [max(p.height for p in row) for row in rows]
    sheet = Image.new("RGB", (label_width + sum(widths) + pad * (len(columns) + 1),
                              title + sum(heights) + pad * (len(rows) + 1)), "white")
    draw = ImageDraw.Draw(sheet)
    x = label_width + pad
    for k, name in enumerate(columns):
        draw.text((x, 6), name, fill="black")
        x += widths[k] + pad
    y = title + pad
    for (label, notes, _), row, height in zip(chords, rows, heights):
        draw.text((6, y + 6), label, fill="black")
        draw.text((6, y + 22), notes, fill="black")
        x = label_width + pad
        for k, picture in enumerate(row):
            sheet.paste(picture, (x, y))
            x += widths[k] + pad
        draw.line([(0, y + height + pad // 2), (sheet.width, y + height + pad // 2)], fill="#ccc")
        y += height + pad
    sheet.save(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--out", default=os.path.join(ROOT, "out", "engrave-sheet.png"))
    args = parser.parse_args()
    plexo = os.path.join(os.path.abspath(args.build), "bin", "plexo")
    if not os.access(plexo, os.X_OK):
        sys.exit(f"engrave-sheet: no {plexo}; build first (make build)")
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    chords = [(label, notes, None) for label, notes in CHORDS]
    rows = chords + narrow_rows()
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "sheet.plx")
        with open(script, "w", encoding="ascii") as f:
            f.write(script_text(rows))
        subprocess.run([plexo, "run", "--scale", str(args.scale), script], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL)
        peers = []
        if verovio_pictures(chords, folder, args.scale):
            peers.append("verovio")
        if lilypond_pictures(chords, folder, args.scale):
            peers.append("lilypond")
        compose(rows, folder, peers, args.out)
    missing = [note for peer, note in (("verovio", "run npm ci in bench/peers"),
                                      ("lilypond", "install Debian's lilypond"))
               if peer not in peers]
    print(f"{os.path.normpath(args.out)}: {len(chords)} chords, {len(rows) - len(chords)} "
          "in narrow boxes" + (f" (for the missing columns: {'; '.join(missing)})"
                               if missing else ""))


if __name__ == "__main__":
    main()
