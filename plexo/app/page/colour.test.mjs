// colour.js: the inspector's colours.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hexOfValues, valuesOfHex } from './colour.js';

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
