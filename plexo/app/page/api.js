// api.js: the page's requests to plexo, one at a time in the order made
// (queue.js), each answer's refusal shown in the log.

import { createLatest, createQueue } from './queue.js';

const listeners = { refused: () => {}, value: () => {}, redraw: () => {} };

export function onAnswers({ refused, value, redraw }) {
  if (refused) listeners.refused = refused;
  if (value) listeners.value = value;
  if (redraw) listeners.redraw = redraw;
}

async function perform({ path, body, raw }) {
  const options =
    body === undefined
      ? {}
      : {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: raw ? body : JSON.stringify(body),
        };
  let answer;
  try {
    answer = await fetch(path, options);
  } catch (e) {
    listeners.refused(`plexo cannot be reached: ${e.message}`);
    return null;
  }
  const data = await answer.json().catch(() => ({}));
  if (!answer.ok) {
    listeners.refused(`refused (${answer.status}): ${data.error || answer.statusText}`);
    return null;
  }
  if ('value' in data) listeners.value(data.value);
  // the request asked for a repaint: the picture is fetched now, not when
  // the event comes round
  if (data.redraw) listeners.redraw(data.redraw, data.picture);
  return data;
}

const queue = createQueue(perform);

export const get = (path) => queue.send({ path });
export const post = (path, body, key) => queue.send({ path, body }, key);
export const postText = (path, text) => queue.send({ path, body: text, raw: true });
export const sendMessage = (inlet, line) => post('/api/message', { inlet, line });
export const idle = () => queue.idle();
export const busy = () => queue.busy();

// What a press at a point would send, asked of a copy of the box (nothing
// is sent); `show` hears the point and the outlets' values (null when it
// cannot say). `cancel` forgets the questions asked so far, unanswered.
export function pickAsker(show) {
  let asking = null;
  const ask = createLatest(async (point) => {
    asking = new AbortController();
    const answer = await fetch('/api/pick', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(point),
      signal: asking.signal,
    });
    return { point, sent: answer.ok ? (await answer.json()).sent : null };
  }, show);
  const cancel = () => {
    ask.drop();
    asking?.abort();
  };
  return { ask, cancel };
}
