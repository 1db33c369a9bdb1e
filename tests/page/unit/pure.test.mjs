// The pure parts of the page's modules, without a browser: request
// coalescing, colours, the keyboard map, notes from outlet pairs, MIDI
// bytes, the message history.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { hexOfValues, valuesOfHex } from '../../../plexo/app/page/colour.js';
import { createHistory } from '../../../plexo/app/page/history.js';
import { keyMap, octaveAfterKey, pitchOfKey } from '../../../plexo/app/page/keyboard.js';
import { highlightLine } from '../../../plexo/app/page/marks.js';
import { keySpellings, noteName } from '../../../plexo/app/page/notes.js';
import {
  createHeldNotes,
  createPairing,
  midiBytes,
  noteOfMidi,
  notesOutlets,
  pressText,
} from '../../../plexo/app/page/pitch.js';
import { createLatest, createQueue } from '../../../plexo/app/page/queue.js';

// A perform that answers when told, recording what it was asked.
function manualPerform() {
  const asked = [];
  const waiting = [];
  const perform = (request) =>
    new Promise((resolve) => {
      asked.push(request);
      waiting.push(() => resolve(request));
    });
  return { asked, perform, answer: () => waiting.shift()() };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

test('requests go one at a time in order, and a waiting one of the same key is replaced', async () => {
  const m = manualPerform();
  const q = createQueue(m.perform);
  const first = q.send('press');
  const a = q.send('drag 1', 'drag');
  const b = q.send('drag 2', 'drag');
  const c = q.send('drag 3', 'drag');
  const release = q.send('release');
  await tick();
  assert.deepEqual(m.asked, ['press'], 'the second waits for the first answer');
  m.answer();
  assert.equal(await first, 'press');
  await tick();
  // the three drags that waited are one request, the last, and each caller hears its answer
  assert.deepEqual(m.asked, ['press', 'drag 3']);
  m.answer();
  assert.deepEqual(await Promise.all([a, b, c]), ['drag 3', 'drag 3', 'drag 3']);
  await tick();
  assert.deepEqual(m.asked, ['press', 'drag 3', 'release']);
  m.answer();
  assert.equal(await release, 'release');
  await q.idle();
});

test('a keyed request already on its way is not replaced', async () => {
  const m = manualPerform();
  const q = createQueue(m.perform);
  const a = q.send('size 1', 'size');
  await tick();
  const b = q.send('size 2', 'size');
  m.answer();
  await tick();
  m.answer();
  assert.deepEqual([await a, await b], ['size 1', 'size 2']);
  assert.deepEqual(m.asked, ['size 1', 'size 2']);
});

test('the queue is busy from a request made until its answer, a failed one too', async () => {
  const m = manualPerform();
  const q = createQueue(m.perform);
  assert.equal(q.busy(), false);
  const a = q.send('press');
  const b = q.send('release');
  assert.equal(q.busy(), true, 'one on its way, one waiting');
  await tick();
  m.answer();
  await a;
  await tick();
  assert.equal(q.busy(), true, 'the second is on its way');
  m.answer();
  await b;
  await q.idle();
  assert.equal(q.busy(), false);
  const failing = createQueue(async () => {
    throw new Error('refused');
  });
  await assert.rejects(failing.send('bad'));
  await failing.idle();
  assert.equal(failing.busy(), false);
});

test('a failed request does not stop the ones after it', async () => {
  let n = 0;
  const q = createQueue(async (r) => {
    n += 1;
    if (r === 'bad') throw new Error('refused');
    return r;
  });
  const bad = q.send('bad');
  const good = q.send('good');
  await assert.rejects(bad);
  assert.equal(await good, 'good');
  assert.equal(n, 2);
});

test('of the questions asked while one is on its way only the newest follows it', async () => {
  const m = manualPerform();
  const shown = [];
  const ask = createLatest(m.perform, (answer) => shown.push(answer));
  const first = ask('y 10');
  ask('y 11');
  ask('y 12');
  await tick();
  assert.deepEqual(m.asked, ['y 10']);
  m.answer();
  await tick();
  assert.deepEqual(m.asked, ['y 10', 'y 12'], 'y 11 was overtaken');
  m.answer();
  await first;
  assert.deepEqual(shown, ['y 10', 'y 12']);
  // a question dropped before its turn is never asked
  const third = ask('y 13');
  ask('y 14');
  ask.drop();
  await tick();
  m.answer();
  await third;
  assert.deepEqual(m.asked, ['y 10', 'y 12', 'y 13']);
  assert.deepEqual(shown, ['y 10', 'y 12', 'y 13']);
  // a question that fails is passed over, and the next is asked
  const failing = createLatest(
    async (r) => {
      if (r === 'bad') throw new Error('refused');
      return r;
    },
    (answer) => shown.push(answer),
  );
  await failing('bad');
  await failing('good');
  assert.deepEqual(shown, ['y 10', 'y 12', 'y 13', 'good']);
});

test('the questions asked while one is on its way can be merged into the one that follows', async () => {
  const m = manualPerform();
  const shown = [];
  // as the box's picture merges what its fetches cover: the most, or null over all
  const ask = createLatest(
    m.perform,
    (answer) => shown.push(answer),
    (waiting, newer) => (waiting === null || newer === null ? null : Math.max(waiting, newer)),
  );
  const cases = [
    [[5, 3], 5],
    [[3, 5, 4], 5],
    [[4, null, 6], null],
    [[null], null],
  ];
  for (const [meanwhile, follows] of cases) {
    const first = ask(1);
    for (const request of meanwhile) ask(request);
    await tick();
    m.answer();
    await tick();
    m.answer();
    await first;
    assert.deepEqual(shown.splice(0), [1, follows], String(meanwhile));
  }
  assert.deepEqual(m.asked, [1, 5, 1, 5, 1, null, 1, null]);
});

test('colours go to #rrggbb and back', () => {
  const cases = [
    [[0, 0, 0, 1], '#000000'],
    [[1, 0, 0, 0.5], '#ff0000'],
    [[0.5, 0.25, 1], '#8040ff'],
    [[2, -1, 0.999], '#ff00ff'], // held to 0..1
  ];
  for (const [values, hex] of cases) assert.equal(hexOfValues(values), hex, String(values));
  assert.deepEqual(valuesOfHex('#ff0080'), [1, 0, 128 / 255]);
  for (const bad of ['ff0000', '#ff00', '#gg0000', '']) assert.equal(valuesOfHex(bad), null, bad);
});

test('the keyboard map plays two rows from C and shifts octaves within MIDI', () => {
  const cases = [
    ['KeyA', 4, 60],
    ['KeyW', 4, 61],
    ['KeyS', 4, 62],
    ['KeyK', 4, 72],
    ['Quote', 4, 77],
    ['KeyP', 4, 75],
    ['KeyA', 0, 12],
    ['KeyA', 8, 108],
    ['Quote', 9, null], // beyond 127
    ['KeyQ', 4, null],
    ['Digit1', 4, null],
  ];
  for (const [code, octave, pitch] of cases) assert.equal(pitchOfKey(code, octave), pitch, `${code} ${octave}`);
  assert.equal(octaveAfterKey('KeyZ', 4), 3);
  assert.equal(octaveAfterKey('KeyX', 4), 5);
  assert.equal(octaveAfterKey('KeyZ', 0), 0);
  assert.equal(octaveAfterKey('KeyX', 8), 8);
  assert.equal(octaveAfterKey('KeyA', 4), null);
  const steps = keyMap().map((k) => k.step);
  assert.deepEqual(steps, [...Array(18).keys()], 'every step of an octave and a half, once');
});

test('note names for the player', () => {
  const cases = [
    [60, 'C4'],
    [61, 'C#4'],
    [0, 'C-1'],
    [127, 'G9'],
    [69, 'A4'],
    [128, ''],
    [-61, ''],
    [1500, ''],
  ];
  for (const [pitch, name] of cases) assert.equal(noteName(pitch), name, String(pitch));
});

test('note names in a key, as the box spells numbers', () => {
  const cases = [
    [63, 'Eb', 'Eb4'],
    [70, 'F', 'Bb4'],
    [66, 'D', 'F#4'],
    [68, 'Am', 'G#4'],
    [67, 'G#m', 'F##4'],
    [60, 'C#', 'B#3'],
    [71, 'Cb', 'Cb5'],
    [61, 'none', 'C#4'],
    [61, 'H', 'C#4'],
    [128, 'Eb', ''],
  ];
  for (const [pitch, key, name] of cases) assert.equal(noteName(pitch, key), name, `${key} ${pitch}`);
  const take = createPairing({ pitch: 0, velocity: 1 }, () => 'Bb');
  take(1, 90);
  assert.deepEqual(take(0, 70), { pitch: 70, velocity: 90, name: 'Bb4' });
  assert.equal(
    pressText(
      [
        { outlet: 1, value: 64 },
        { outlet: 0, value: 66 },
      ],
      { pitch: 0, velocity: 1 },
      'G',
    ),
    'a press here picks F#4 (66)',
  );
});

// The page's names are the reference page's table, row for row.
test("the names in each key are the reference page's table", () => {
  const source = readFileSync(new URL('../../../resources/pitchstaff-docs.md', import.meta.url), 'utf8');
  const rows = source
    .split('\n')
    .filter((line) => /^\| [A-G][#b]?m? \| /.test(line))
    .map((line) =>
      line
        .split('|')
        .slice(1, -1)
        .map((cell) => cell.trim()),
    );
  assert.equal(rows.length, 30);
  for (const [key, ...names] of rows) assert.equal(keySpellings[key], names.join(' '), key);
  assert.equal(Object.keys(keySpellings).length, 30);
});

test('outlets are paired into notes only for a class that names a velocity and a note', () => {
  const outlets = notesOutlets(['Note Value Out', 'Velocity Value Out']);
  assert.deepEqual(outlets, { pitch: 0, velocity: 1 });
  assert.equal(notesOutlets(['Bang Out']), null);
  assert.equal(notesOutlets(['Velocity Out']), null);
  const take = createPairing(outlets);
  assert.equal(take(1, 100), null);
  assert.deepEqual(take(0, 61), { pitch: 61, velocity: 100, name: 'C#4' });
  assert.equal(take(1, 0), null);
  assert.deepEqual(take(0, 61), { pitch: 61, velocity: 0, name: 'C#4' });
  assert.equal(createPairing(null)(0, 61), null);
});

test('the readout of a press: the note it picks or ends, else the values it sends', () => {
  const notes = { pitch: 0, velocity: 1 };
  const cases = [
    [
      [
        { outlet: 1, value: 64 },
        { outlet: 0, value: 61 },
      ],
      notes,
      'a press here picks C#4 (61)',
    ],
    [
      [
        { outlet: 1, value: 0 },
        { outlet: 0, value: 64 },
      ],
      notes,
      'a press here ends E4 (64)',
    ],
    [
      [
        { outlet: 1, value: 64 },
        { outlet: 0, value: 146 },
      ],
      notes,
      'a press here picks 146',
    ],
    [[{ outlet: 0, value: 3 }], null, 'a press here sends 3 from outlet 0'],
    [[], notes, ''],
    [null, notes, ''],
  ];
  for (const [sent, outlets, text] of cases) assert.equal(pressText(sent, outlets), text, JSON.stringify(sent));
});

test('held notes are what a panic ends', () => {
  const held = createHeldNotes();
  held.note({ pitch: 60, velocity: 100 });
  held.note({ pitch: 64, velocity: 90 });
  held.note({ pitch: 60, velocity: 0 });
  held.note({ pitch: 67, velocity: 80 });
  assert.deepEqual(held.ended().sort(), [64, 67]);
  assert.deepEqual(held.ended(), [], 'a second panic ends nothing');
});

test('MIDI bytes on a channel, and notes from an input', () => {
  assert.deepEqual(midiBytes({ pitch: 60, velocity: 100 }), [0x90, 60, 100]);
  assert.deepEqual(midiBytes({ pitch: 60, velocity: 0 }, 10), [0x89, 60, 0]);
  assert.deepEqual(midiBytes({ pitch: 60, velocity: 5 }, 16), [0x9f, 60, 5]);
  for (const bad of [
    [{ pitch: 128, velocity: 1 }, 1],
    [{ pitch: 60, velocity: 300 }, 1],
    [{ pitch: -5, velocity: 1 }, 1],
    [{ pitch: 60, velocity: 1 }, 17],
  ])
    assert.equal(midiBytes(...bad), null, JSON.stringify(bad));
  assert.deepEqual(noteOfMidi([0x90, 67, 100]), { pitch: 67, velocity: 100 });
  assert.deepEqual(noteOfMidi([0x80, 67, 40]), { pitch: 67, velocity: 0 });
  assert.deepEqual(noteOfMidi([0x93, 67, 100], 4), { pitch: 67, velocity: 100 });
  assert.equal(noteOfMidi([0x93, 67, 100], 1), null, 'another channel');
  assert.equal(noteOfMidi([0xb0, 7, 100]), null, 'a controller');
});

test('the message history walks back and forth and keeps the line being written', () => {
  const h = createHistory(3);
  for (const line of ['60', '62', '62', '64', 'mode 1']) h.add(line);
  assert.deepEqual(h.lines, ['62', '64', 'mode 1'], 'no repeat in a row, at most three');
  assert.equal(h.step(-1, 'draft'), 'mode 1');
  assert.equal(h.step(-1, 'mode 1'), '64');
  assert.equal(h.step(-1, '64'), '62');
  assert.equal(h.step(-1, '62'), '62', 'the oldest stays');
  assert.equal(h.step(1, '62'), '64');
  assert.equal(h.step(1, '64'), 'mode 1');
  assert.equal(h.step(1, 'mode 1'), 'draft');
});

test('the marks field becomes one highlight message, an empty one clearing the marks', () => {
  const cases = [
    ['C4 E4 67', 'highlight C4 E4 67'],
    ['  60,64 ,  Bb4\t', 'highlight 60 64 Bb4'],
    ['', 'highlight'],
    ['  , ', 'highlight'],
  ];
  for (const [text, line] of cases) assert.equal(highlightLine(text), line, JSON.stringify(text));
});
