// pitch.js: notes from outlets, what sounds, MIDI.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  allNotesOffBytes,
  createEchoes,
  createHeldNotes,
  createPairing,
  midiBytes,
  noteOfMidi,
  notesInValue,
  pedalOfMidi,
  pressText,
} from './pitch.js';

test('outlets are paired into notes, velocity first, for a class whose outlets send notes', () => {
  const take = createPairing({ pitch: 0, velocity: 1 });
  assert.equal(take(1, 100), null);
  assert.deepEqual(take(0, 61), { pitch: 61, velocity: 100, name: 'C#4' });
  assert.equal(take(1, 0), null);
  assert.deepEqual(take(0, 61), { pitch: 61, velocity: 0, name: 'C#4' });
  assert.equal(take(2, 61), null, 'an outlet of no note');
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

test('a box holding one note has only its last note sounding; a chord keeps them all', () => {
  const held = createHeldNotes();
  for (const pitch of [60, 62, 64]) held.note({ pitch, velocity: 90 });
  assert.deepEqual(held.held(3), [], 'a chord of three');
  assert.deepEqual(held.held(1).sort(), [60, 62], 'one note held: the last sounds');
  assert.equal(held.size, 1);
  assert.deepEqual(held.held(1), [], 'nothing more to end');
  held.note({ pitch: 64, velocity: 0 });
  assert.deepEqual(held.held(1), [], 'a box that ended its note');
  // a chord of two that loses its last note (a click takes it out) holds
  // the other: that one sounds on
  const chord = createHeldNotes();
  for (const pitch of [60, 64]) chord.note({ pitch, velocity: 90 });
  chord.note({ pitch: 64, velocity: 0 });
  assert.deepEqual(chord.held(1), [], 'the note left in the chord is not ended');
  assert.equal(chord.size, 1);
  chord.note({ pitch: 67, velocity: 90 });
  assert.deepEqual(chord.held(1), [60], 'a new note after it is the last again');
  const values = [
    ['61 90', 1],
    ['C#4 100', 1],
    ['60 100 64 80', 2],
    ['', 0],
    [undefined, 0],
  ];
  for (const [value, count] of values) assert.equal(notesInValue(value), count, String(value));
});

test("a key's note is the box's echo once, on and off apart", () => {
  const echoes = createEchoes();
  echoes.expect(60, 100);
  echoes.expect(60, 0);
  assert.equal(echoes.heard({ pitch: 62, velocity: 100 }), false, 'another note');
  assert.equal(echoes.heard({ pitch: 60, velocity: 0 }), true);
  assert.equal(echoes.heard({ pitch: 60, velocity: 90 }), true, 'the velocity the box sends may differ');
  assert.equal(echoes.heard({ pitch: 60, velocity: 90 }), false, 'heard once');
  for (let i = 0; i < 100; ++i) echoes.expect(i, 1);
  assert.equal(echoes.heard({ pitch: 0, velocity: 1 }), false, 'answers that never came are forgotten');
  assert.equal(echoes.heard({ pitch: 99, velocity: 1 }), true);
});

test('the sustain pedal from an input, and All Notes Off for a panic', () => {
  const cases = [
    [[0xb0, 64, 127], 0, true],
    [[0xb0, 64, 64], 0, true],
    [[0xb0, 64, 63], 0, false],
    [[0xb3, 64, 0], 4, false],
    [[0xb3, 64, 127], 1, null],
    [[0xb0, 7, 127], 0, null],
    [[0x90, 64, 127], 0, null],
  ];
  for (const [data, channel, down] of cases) assert.equal(pedalOfMidi(data, channel), down, JSON.stringify(data));
  assert.deepEqual(allNotesOffBytes(1), [0xb0, 123, 0]);
  assert.deepEqual(allNotesOffBytes(16), [0xbf, 123, 0]);
  assert.equal(allNotesOffBytes(17), null);
});
