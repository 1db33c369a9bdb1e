// peers.mjs: times the peers of pitchstaff's benchmarks and prints one JSON
// object: {"case": [ns per operation of each repetition, ...], ...}.
//   node peers.mjs [REPETITIONS]
import { Midi, Note } from 'tonal';
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';
import { sharps_mei as mei } from './four_staves.mjs';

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
