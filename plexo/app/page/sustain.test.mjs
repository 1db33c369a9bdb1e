// sustain.js: the pedal between the keys and the box.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createSustain } from './sustain.js';

test('a key released while the pedal is down sounds on until it rises', () => {
  const sent = [];
  const sustain = createSustain((pitch, velocity) => sent.push(`${pitch} ${velocity}`));
  sustain.noteOn(60, 100);
  sustain.noteOff(60);
  assert.deepEqual(sent.splice(0), ['60 100', '60 0'], 'no pedal: the release is a note-off');
  sustain.pedal(true);
  sustain.noteOn(60, 100);
  sustain.noteOn(64, 90);
  sustain.noteOff(60);
  sustain.noteOff(64);
  assert.deepEqual(sent.splice(0), ['60 100', '64 90'], 'released under the pedal: no note-off yet');
  sustain.noteOn(64, 80);
  sustain.pedal(false);
  assert.deepEqual(sent.splice(0), ['64 80', '60 0'], 'the pedal up ends what was released, not a key held again');
  sustain.noteOff(64);
  assert.deepEqual(sent.splice(0), ['64 0']);
  sustain.pedal(false);
  assert.deepEqual(sent, [], 'up twice ends nothing twice');
});

test('notes released under the pedal are forgotten with the box that had them', () => {
  const sent = [];
  const sustain = createSustain((pitch, velocity) => sent.push(`${pitch} ${velocity}`));
  sustain.pedal(true);
  sustain.noteOn(60, 100);
  sustain.noteOff(60);
  sustain.forget();
  assert.equal(sustain.down, true, 'the pedal stays down');
  sustain.noteOn(62, 90);
  sustain.noteOff(62);
  sustain.pedal(false);
  assert.deepEqual(sent, ['60 100', '62 90', '62 0'], 'only what was released after it ends');
});
