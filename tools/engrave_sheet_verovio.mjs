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

const folder = process.env.SHEET_FOLDER;
const chords = process.env.SHEET_CHORDS;
const letters = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };
const accid = { '#': 's', b: 'f' };

// "C#4" as MEI's pitch name, octave, sign and MIDI number of its letter.
function parse(name) {
    const [, letter, sign, octave] = /^([A-G])([#b]?)(-?\d+)$/.exec(name);
    return { pname: letter.toLowerCase(), oct: Number(octave), accid: accid[sign],
             place: letters[letter] + 12 * (Number(octave) + 1) };
}

function mei(names) {
    const notes = names.map(parse);
    // a note naturalled beside a sharp or flat of its own place
    for (const n of notes)
        if (!n.accid && notes.some((m) => m !== n && m.place === n.place && m.accid)) n.accid = 'n';
    const staff = (n, clef, line, dis, place) =>
        `<staffDef n="${n}" lines="5" clef.shape="${clef}" clef.line="${line}"` +
        (dis ? ` clef.dis="${dis}" clef.dis.place="${place}"` : '') + '/>';
    const staff_of = (m) => (m >= 84 ? 1 : m >= 60 ? 2 : m >= 36 ? 3 : 4);
    const layers = [1, 2, 3, 4].map((s) => {
        const on = notes.filter((n) => staff_of(n.place) === s);
        if (!on.length) return `<staff n="${s}"><layer n="1"><mRest/></layer></staff>`;
        const heads = on.map((n) => `<note pname="${n.pname}" oct="${n.oct}"` +
            (n.accid ? ` accid="${n.accid}"` : '') + '/>').join('');
        return `<staff n="${s}"><layer n="1"><chord dur="1">${heads}</chord></layer></staff>`;
    }).join('');
    return `<?xml version="1.0" encoding="UTF-8"?>
<mei xmlns="http://www.music-encoding.org/ns/mei" meiversion="5.0">
<meiHead><fileDesc><titleStmt><title>sheet</title></titleStmt><pubStmt/></fileDesc></meiHead><music><body><mdiv><score>
<scoreDef><staffGrp symbol="brace" bar.thru="true">
<staffGrp symbol="brace">${staff(1, 'G', 2, 15, 'above')}${staff(2, 'G', 2)}</staffGrp>
<staffGrp symbol="brace">${staff(3, 'F', 4)}${staff(4, 'F', 4, 15, 'below')}</staffGrp>
</staffGrp></scoreDef>
<section><measure n="1">${layers}</measure></section></score></mdiv></body></music></mei>`;
}

const toolkit = new VerovioToolkit(await createVerovioModule());
toolkit.setOptions({ adjustPageHeight: true, adjustPageWidth: true, scale: 40, footer: 'none',
                     header: 'none', pageMarginLeft: 20, pageMarginRight: 20 });
chords.split(';').forEach((notes, i) => {
    if (!toolkit.loadData(mei(notes.split(' ')))) throw new Error(`verovio refused ${notes}`);
    writeFileSync(join(folder, `sheet-${i}-verovio.svg`), toolkit.renderToSVG(1));
});
