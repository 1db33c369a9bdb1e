// run.mjs: `make bench`. Runs pitchstaff's benchmark executables and the
// peers' scripts interleaved, several rounds, and prints a table of each
// case's median and minimum beside its peer's, with the ratio (peer / ours)
// last; the same table goes to BUILD/bench/summary.json.
//   node bench/run.mjs BUILD [ROUNDS]     (BENCH_ARGS: passed to the executables)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const build = process.argv[2] || 'build';
const rounds = Number(process.argv[3] || process.env.BENCH_ROUNDS || 3);
const extra = (process.env.BENCH_ARGS || '').split(/\s+/).filter(Boolean);
const executables = ['note_bench', 'object_bench', 'chord_walks_bench', 'layout_bench', 'patch_bench'].map((n) => join(build, 'bin', n));

// Our case name for a Google Benchmark name: "paint_cairo/126" is paint_cairo_126.
const case_name = (name) => name.replace(/\/(iterations:\d+|manual_time)/g, "").replace(/\//g, "_");
const to_ns = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };

// Each of our cases with its peer doing the same work (the peer script's
// case name and what it is): a paint on a new view against verovio
// rendering the same notes, warm; the first paint in a new process against
// verovio's first render in one; a new box's first paint against verovio
// loading and rendering the same note. A repaint on a kept view has no
// peer: it is our own figure.
const verovio_1 = 'verovio render to SVG alone, grand staff, C#4';
const verovio_40 = 'verovio render to SVG alone, 40-note chord (MIDI 40 to 79)';
const peers = {
    spell: ['spell', 'tonal Midi.midiToNoteName(m, {sharps: true})'],
    parse: ['parse', "tonal Note.midi('C#4') (a memo hit)"],
    paint_cairo_new_view_1: ['render_1', verovio_1],
    paint_cairo_new_box_1: ['render_1', verovio_1],
    paint_cairo_new_box_1_load: ['load_render_1', 'verovio load + render, grand staff, C#4'],
    paint_cairo_first_in_process_1: ['first_render_1',
        'verovio first render in a new process, grand staff, C#4'],
    paint_svg_new_view_1: ['render_1', verovio_1],
    paint_svg_new_view_40: ['render_40', verovio_40],
    paint_cairo_fresh_1: ['render_1', verovio_1],
    paint_svg_fresh_1: ['render_1', verovio_1],
    paint_svg_fresh_40: ['render_40', verovio_40],
};

// The first paint in a new process: each run of first_paint_bench is a
// process of its own (module loaded, box made, then the paint timed), as
// is each run of the peer's first render.
const first_paint = join(build, 'bin', 'first_paint_bench');
const first_runs = Number(process.env.BENCH_FIRST_RUNS || 20);
const case_filter = extra.find((a) => a.startsWith('--benchmark_filter='));
const wanted = (name) => !case_filter || new RegExp(case_filter.split('=')[1]).test(name);
const first_ns = (command, args) => JSON.parse(execFileSync(command, args,
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString()).ns;

// `plexo run` of a script of `lines` lines of notes and messages after its
// `.new`; the transcript goes to /dev/null.
const script_cycle = ['60', '-61', 'E4 100', '.in 1 90', 'bang', 'C#5 64', '67.5', 'list 62 80',
    'set 65', 'Bb3'];
function script_file(lines) {
    const path = join(build, 'bench', `script_${lines}.plx`);
    const body = ['.new pitchstaff'];
    for (let i = 0; i < lines; ++i) body.push(script_cycle[i % script_cycle.length]);
    writeFileSync(path, body.join('\n') + '\n');
    return path;
}
const plexo = join(build, 'bin', 'plexo');
const run_ns = (path) => {
    const start = process.hrtime.bigint();
    execFileSync(plexo, ['run', path], { stdio: ['ignore', 'ignore', 'ignore'] });
    return Number(process.hrtime.bigint() - start);
};
const script_lines = 100000;
mkdirSync(join(build, 'bench'), { recursive: true });
const long_script = script_file(script_lines), short_script = script_file(1);
const run_scripts = wanted('script_lines');
const run_first = wanted('paint_cairo_first_in_process_1');

const ours = {}, counters = {}, theirs = {};
const push = (table, name, value) => (table[name] ||= []).push(value);

for (let r = 0; r < rounds; ++r) {
    for (const exe of executables) {
        if (!existsSync(exe)) throw new Error(`${exe} is missing: build the native tree first`);
        let out;
        try {
            out = execFileSync(exe, ['--benchmark_format=json', '--benchmark_repetitions=3',
                '--benchmark_min_time=0.1', ...extra],
            { maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
        } catch (e) {
            // A filter that matches none of an executable's cases ends it with a status.
            if (!e.stdout || !e.stdout.length) continue;
            throw e;
        }
        if (!out.length) continue;
        // Aggregates of one repetition write NaN, which JSON has not.
        const text = out.toString().replace(/\b(-?inf|NaN)\b/g, "null");
        for (const b of JSON.parse(text).benchmarks) {
            if (b.run_type !== 'iteration' || b.error_occurred) continue;
            const name = case_name(b.run_name || b.name);
            push(ours, name, b.real_time * to_ns[b.time_unit || 'ns']);
            for (const c of ['sysmem/op', 'heap/op', 'bytes', 'sysmem_bytes'])
                if (c in b) counters[name] = { ...counters[name], [c]: b[c] };
        }
    }
    const peer_out = execFileSync('node', [join(here, 'peers', 'peers.mjs'), '3'],
        { maxBuffer: 16 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
    for (const [name, samples] of Object.entries(JSON.parse(peer_out)))
        for (const s of samples) push(theirs, name, s);
    // A new box's first paint of one note beside both of verovio's figures.
    if (ours.paint_cairo_new_box_1) ours.paint_cairo_new_box_1_load = ours.paint_cairo_new_box_1;
    // Ours and the peer's first paint in new processes, in turn.
    if (run_first)
        for (let i = 0; i < first_runs; ++i) {
            push(ours, 'paint_cairo_first_in_process_1', first_ns(first_paint, []));
            if (i % 4 === 0)
                push(theirs, 'first_render_1', first_ns('node', [join(here, 'peers', 'first_render.mjs')]));
        }
    // Lines a second: the time per line with the start-up (the same script
    // of one line) taken away.
    if (run_scripts)
        for (let i = 0; i < 3; ++i) {
            const whole = run_ns(long_script), start_up = run_ns(short_script);
            push(ours, 'script_lines', (whole - start_up) / script_lines);
        }
}

const median = (v) => {
    const s = [...v].sort((a, b) => a - b), m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const min = (v) => Math.min(...v);

const rows = Object.keys(ours).map((name) => {
    const [peer_case, peer] = peers[name] || [];
    const p = peer_case && theirs[peer_case];
    const row = {
        case: name,
        ours_ns: median(ours[name]),
        ours_min_ns: min(ours[name]),
        peer: p ? peer : null,
        peer_ns: p ? median(p) : null,
        peer_min_ns: p ? min(p) : null,
        ratio: p ? median(p) / median(ours[name]) : null,
    };
    if (counters[name]) row.counters = counters[name];
    if (name === 'script_lines') row.lines_per_second = 1e9 / row.ours_ns;
    return row;
});

const fmt = (ns) => ns == null ? '' : ns >= 1e6 ? `${(ns / 1e6).toFixed(2)} ms`
    : ns >= 1e3 ? `${(ns / 1e3).toFixed(2)} us` : `${ns.toFixed(1)} ns`;
const table = [['case', 'ours median', 'ours min', 'peer', 'peer median', 'peer min', 'allocs/op', 'peer / ours']];
for (const r of rows) {
    const c = r.counters || {};
    const allocs = 'heap/op' in c ? `${(c['sysmem/op'] || 0).toFixed(2)} + ${c['heap/op'].toFixed(2)}`
        : 'bytes' in c ? `${Math.round(c.bytes)} bytes` + ('sysmem_bytes' in c ? ` (allocator ${Math.round(c.sysmem_bytes)})` : '')
        : r.lines_per_second ? `${(r.lines_per_second / 1e6).toFixed(2)} M lines/s` : '';
    table.push([r.case, fmt(r.ours_ns), fmt(r.ours_min_ns), r.peer || '', fmt(r.peer_ns),
        fmt(r.peer_min_ns), allocs, r.ratio == null ? '' : r.ratio.toFixed(2)]);
}
const widths = table[0].map((_, i) => Math.max(...table.map((row) => row[i].length)));
for (const row of table)
    console.log(row.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd());
console.log('\nallocs/op: the host allocator\'s requests + operator new calls, per operation');

writeFileSync(join(build, 'bench', 'summary.json'), JSON.stringify(rows, null, 2) + '\n');
console.log(`written ${join(build, 'bench', 'summary.json')}`);
