// keyboard.js: the computer keyboard as a piano.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keyMap, octaveAfterKey, pitchOfKey, typing } from './keyboard.js';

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

test('keys are typed, not played, only in a text field', () => {
  const cases = [
    [{ tagName: 'INPUT', type: 'text' }, true],
    [{ tagName: 'INPUT', type: 'number' }, true],
    [{ tagName: 'TEXTAREA' }, true],
    [{ tagName: 'DIV', isContentEditable: true }, true],
    [{ tagName: 'INPUT', type: 'checkbox' }, false],
    [{ tagName: 'INPUT', type: 'color' }, false],
    [{ tagName: 'SELECT' }, false],
    [{ tagName: 'BUTTON' }, false],
    [{ tagName: 'DIV', id: 'box' }, false],
    [null, false],
  ];
  for (const [target, typed] of cases) assert.equal(typing(target), typed, JSON.stringify(target));
});
