// four_staves.mjs: one measure, as an MEI document, on the four staves
// pitchstaff shows, braced as two grand staves in one system: a treble staff
// two octaves up, treble, bass, a bass staff two octaves down. Each staff
// holds its notes as one stemless chord (whole notes), or a rest.
// A note is { pname, oct, accid, midi }: MEI's pitch name, octave and sign
// (none, or 's', 'f', 'n'), and the MIDI number that picks its staff, as
// pitchstaff places notes.
const staff_def = (n, clef, line, dis, place) =>
    `<staffDef n="${n}" lines="5" clef.shape="${clef}" clef.line="${line}"` +
    (dis ? ` clef.dis="${dis}" clef.dis.place="${place}"` : '') + '/>';

const staff_of = (m) => (m >= 84 ? 1 : m >= 60 ? 2 : m >= 36 ? 3 : 4);

export function four_staves_mei(title, notes) {
    const layers = [1, 2, 3, 4].map((s) => {
        const on = notes.filter((n) => staff_of(n.midi) === s);
        if (!on.length) return `<staff n="${s}"><layer n="1"><mRest/></layer></staff>`;
        const heads = on.map((n) => `<note pname="${n.pname}" oct="${n.oct}"` +
            (n.accid ? ` accid="${n.accid}"` : '') + '/>').join('');
        return `<staff n="${s}"><layer n="1"><chord dur="1">${heads}</chord></layer></staff>`;
    }).join('');
    return `<?xml version="1.0" encoding="UTF-8"?>
<mei xmlns="http://www.music-encoding.org/ns/mei" meiversion="5.0">
<meiHead><fileDesc><titleStmt><title>${title}</title></titleStmt><pubStmt/></fileDesc></meiHead><music><body><mdiv><score>
<scoreDef><staffGrp symbol="brace" bar.thru="true">
<staffGrp symbol="brace">${staff_def(1, 'G', 2, 15, 'above')}${staff_def(2, 'G', 2)}</staffGrp>
<staffGrp symbol="brace">${staff_def(3, 'F', 4)}${staff_def(4, 'F', 4, 15, 'below')}</staffGrp>
</staffGrp></scoreDef>
<section><measure n="1">${layers}</measure></section></score></mdiv></body></music></mei>`;
}

// The MIDI numbers `midis` as the benchmarks' peers render them: each note
// spelled with a sharp where it needs a sign.
export function sharps_mei(midis) {
    const names = ['c', 'c', 'd', 'd', 'e', 'f', 'f', 'g', 'g', 'a', 'a', 'b'];
    const sharp = [0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0];
    return four_staves_mei('pitchstaff', midis.map((m) => ({
        pname: names[m % 12], oct: Math.floor(m / 12) - 1, accid: sharp[m % 12] ? 's' : '', midi: m,
    })));
}
