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
