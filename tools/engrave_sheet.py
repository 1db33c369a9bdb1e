#!/usr/bin/python3
"""Paints a sheet of hard chords for the eye: each chord as written and
with `engrave 1`, side by side in one PNG, and beside them verovio's
engraving of the same notes where node and the benchmark's verovio
(bench/peers, `npm ci` there) are installed. A tool for looking before and
after a change of the layout, not a test: it judges nothing.

    /usr/bin/python3 tools/engrave_sheet.py [BUILD_DIR] [--scale N] [--out FILE]

Needs the build's plexo and Debian's python3-pil; verovio's pictures also
need node and rsvg-convert (librsvg2-bin).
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
)


def script_text(chords):
    lines = ["# the engraving sheet: each chord as written, then engraved"]
    for i, (_, notes) in enumerate(chords):
        pairs = " ".join(f"{n} 100" for n in notes.split())
        lines += [
            ".new pitchstaff @mode 1",
            f"chord {pairs}",
            f".paint sheet-{i}-written.png",
            "engrave 1",
            f".paint sheet-{i}-engraved.png",
        ]
    return "\n".join(lines) + "\n"


def verovio_pictures(chords, folder, scale):
    """verovio's engraving of each chord as sheet-N-verovio.png, when the
    benchmark's verovio is installed; False otherwise."""
    peers = os.path.join(ROOT, "bench", "peers")
    if not (shutil.which("node") and shutil.which("rsvg-convert")
            and os.path.isdir(os.path.join(peers, "node_modules", "verovio"))):
        return False
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engrave_sheet_verovio.mjs")
    notes = ";".join(notes for _, notes in chords)
    with open(script, encoding="utf-8") as source:
        subprocess.run(["node", "--input-type=module", "-"], stdin=source, check=True, cwd=peers,
                       env=dict(os.environ, SHEET_FOLDER=folder, SHEET_CHORDS=notes))
    for i in range(len(chords)):
        svg = os.path.join(folder, f"sheet-{i}-verovio.svg")
        subprocess.run(["rsvg-convert", "--zoom", str(scale), "-b", "white", "-o",
                        svg[:-4] + ".png", svg], check=True)
    return True


def compose(chords, folder, with_verovio, out):
    from PIL import Image, ImageDraw

    columns = ["written", "engraved"] + (["verovio"] if with_verovio else [])
    rows = [[Image.open(os.path.join(folder, f"sheet-{i}-{c}.png")).convert("RGB")
             for c in columns] for i in range(len(chords))]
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
    for (label, notes), row, height in zip(chords, rows, heights):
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
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "sheet.plx")
        with open(script, "w", encoding="ascii") as f:
            f.write(script_text(CHORDS))
        subprocess.run([plexo, "run", "--scale", str(args.scale), script], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL)
        with_verovio = verovio_pictures(CHORDS, folder, args.scale)
        compose(CHORDS, folder, with_verovio, args.out)
    print(f"{os.path.normpath(args.out)}: {len(CHORDS)} chords"
          + ("" if with_verovio else " (no verovio: run npm ci in bench/peers for its column)"))


if __name__ == "__main__":
    main()
