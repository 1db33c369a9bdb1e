// engrave_sheet_verovio.mjs: verovio's engraving of each chord of the
// engraving sheet (SHEET_CHORDS, "NOTES;NOTES;...") as
// SHEET_FOLDER/sheet-N-verovio.svg, on the four staves the box shows,
// stemless (whole notes). tools/engrave_sheet.py feeds it to node on its
// standard input from bench/peers, where `npm ci` installs verovio, so that
// the packages are found there.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';
// from bench/peers, the folder node runs this in
import { four_staves_mei } from './four_staves.mjs';

const folder = process.env.SHEET_FOLDER;
const chords = process.env.SHEET_CHORDS;
const letters = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };
const accid = { '#': 's', b: 'f' };

// "C#4" as MEI's pitch name, octave and sign, with the MIDI number of its
// letter, which picks its staff.
function parse(name) {
    const [, letter, sign, octave] = /^([A-G])([#b]?)(-?\d+)$/.exec(name);
    return { pname: letter.toLowerCase(), oct: Number(octave), accid: accid[sign],
             midi: letters[letter] + 12 * (Number(octave) + 1) };
}

function mei(names) {
    const notes = names.map(parse);
    // a note naturalled beside a sharp or flat of its own place
    for (const n of notes)
        if (!n.accid && notes.some((m) => m !== n && m.midi === n.midi && m.accid)) n.accid = 'n';
    return four_staves_mei('sheet', notes);
}

const toolkit = new VerovioToolkit(await createVerovioModule());
toolkit.setOptions({ adjustPageHeight: true, adjustPageWidth: true, scale: 40, footer: 'none',
                     header: 'none', pageMarginLeft: 20, pageMarginRight: 20 });
chords.split(';').forEach((notes, i) => {
    if (!toolkit.loadData(mei(notes.split(' ')))) throw new Error(`verovio refused ${notes}`);
    writeFileSync(join(folder, `sheet-${i}-verovio.svg`), toolkit.renderToSVG(1));
});
