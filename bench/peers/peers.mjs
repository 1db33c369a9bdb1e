// peers.mjs: times the peers of pitchstaff's benchmarks and prints one JSON
// object: {"case": [ns per operation of each repetition, ...], ...}.
//   node peers.mjs [REPETITIONS]
import { Midi, Note } from 'tonal';
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';

const repetitions = Number(process.argv[2] || 5);

// Nanoseconds per call of `op`, over enough calls to last about `budget_ms`.
function time_per_call(op, budget_ms = 100) {
    let calls = 1;
    for (;;) {
        const start = process.hrtime.bigint();
        for (let i = 0; i < calls; ++i) op(i);
        const ns = Number(process.hrtime.bigint() - start);
        if (ns >= budget_ms * 1e6 || calls >= 1 << 28) return ns / calls;
        calls *= ns < 1e6 ? 10 : Math.ceil((budget_ms * 1e6) / ns) + 1;
    }
}

// The four staves pitchstaff shows, as two grand staves braced in one system:
// a treble staff two octaves up, treble, bass, a bass staff two octaves down.
function mei(notes) {
    const staff = (n, clef, line, dis, place) =>
        `<staffDef n="${n}" lines="5" clef.shape="${clef}" clef.line="${line}"` +
        (dis ? ` clef.dis="${dis}" clef.dis.place="${place}"` : '') + '/>';
    const names = ['c', 'c', 'd', 'd', 'e', 'f', 'f', 'g', 'g', 'a', 'a', 'b'];
    const sharp = [0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0];
    // Each note on the staff that holds it, as pitchstaff places them.
    const staff_of = (m) => (m >= 84 ? 1 : m >= 60 ? 2 : m >= 36 ? 3 : 4);
    const layers = [1, 2, 3, 4].map((n) => {
        const on = notes.filter((m) => staff_of(m) === n);
        if (!on.length) return `<staff n="${n}"><layer n="1"><mRest/></layer></staff>`;
        const heads = on.map((m) =>
            `<note pname="${names[m % 12]}" oct="${Math.floor(m / 12) - 1}"` +
            (sharp[m % 12] ? ' accid="s"' : '') + '/>').join('');
        return `<staff n="${n}"><layer n="1"><chord dur="1">${heads}</chord></layer></staff>`;
    }).join('');
    return `<?xml version="1.0" encoding="UTF-8"?>
<mei xmlns="http://www.music-encoding.org/ns/mei" meiversion="5.0">
<meiHead><fileDesc><titleStmt><title>pitchstaff</title></titleStmt><pubStmt/></fileDesc></meiHead><music><body><mdiv><score>
<scoreDef><staffGrp symbol="brace" bar.thru="true">
<staffGrp symbol="brace">${staff(1, 'G', 2, 15, 'above')}${staff(2, 'G', 2)}</staffGrp>
<staffGrp symbol="brace">${staff(3, 'F', 4)}${staff(4, 'F', 4, 15, 'below')}</staffGrp>
</staffGrp></scoreDef>
<section><measure n="1">${layers}</measure></section></score></mdiv></body></music></mei>`;
}

const results = {};
const add = (name, ns) => (results[name] ||= []).push(ns);

const verovio = await createVerovioModule();
const toolkit = new VerovioToolkit(verovio);
toolkit.setOptions({ adjustPageHeight: true, scale: 40, footer: 'none', header: 'none' });
const one_note = mei([61]);
const forty = mei(Array.from({ length: 40 }, (_, i) => 40 + i));
if (!toolkit.loadData(one_note) || !toolkit.renderToSVG(1).includes('<svg'))
    throw new Error('verovio could not render the grand staff');

for (let r = 0; r < repetitions; ++r) {
    add('spell', time_per_call((i) => Midi.midiToNoteName(i & 127, { sharps: true })));
    add('parse', time_per_call(() => Note.midi('C#4')));
    add('load_render_1', time_per_call(() => {
        toolkit.loadData(one_note);
        toolkit.renderToSVG(1);
    }, 300));
    toolkit.loadData(one_note);
    add('render_1', time_per_call(() => toolkit.renderToSVG(1), 200));
    toolkit.loadData(forty);
    add('render_40', time_per_call(() => toolkit.renderToSVG(1), 200));
}
process.stdout.write(JSON.stringify(results) + '\n');
