// history.js: the message field's history.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createHistory } from './history.js';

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
