// queue.js without a browser: requests one at a time, coalescing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createLatest, createQueue } from './queue.js';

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
