// marks.js: the marks field of the patch page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { highlightLine } from './marks.js';

test('the marks field becomes one highlight message, an empty one clearing the marks', () => {
  const cases = [
    ['C4 E4 67', 'highlight C4 E4 67'],
    ['  60,64 ,  Bb4\t', 'highlight 60 64 Bb4'],
    ['', 'highlight'],
    ['  , ', 'highlight'],
  ];
  for (const [text, line] of cases) assert.equal(highlightLine(text), line, JSON.stringify(text));
});
