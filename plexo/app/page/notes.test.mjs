// notes.js: note names for the player.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { keySpellings, noteName } from './notes.js';
import { createPairing, pressText } from './pitch.js';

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
