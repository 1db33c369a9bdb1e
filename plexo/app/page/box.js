// box.js: the box as the object paints it (the host's SVG back-end), shown
// scaled. The pointer on it becomes the host's mousedown, mousedrag and
// mouseup in box units, y growing downward from the top edge; the corner
// resizes the box. With focus, Up and Down send the next and previous
// note, Space the current one again.

import * as api from './api.js';
import { createLatest } from './queue.js';

// the box's size in its own units, from the state and then each picture
export const view = { boxWidth: 0, boxHeight: 0, zoom: 2 };
const $ = (id) => document.getElementById(id);

// What this part holds, in one store: the repaint events the pictures
// asked for and shown cover, by id; the pointer hovering over the box
// (its event and the keys held) and the questions of what a press there
// would pick.
const held = {
  drawnThrough: 0,
  shownThrough: 0,
  hover: null,
  picks: { ask: () => {}, cancel: () => {} },
  repicking: false,
};

// A repaint asked for by event `id`: by the event itself, or by the answer
// of the request that caused it, with the picture. Whichever comes second
// is passed over, as the picture of the first shows it. The event usually
// comes first (the host reports before it answers): while a request of
// this page is on its way, its answer is awaited, as it may bring a
// picture newer than the event, and nothing is fetched then.
export async function redrawFor(id, picture) {
  if (picture !== undefined) {
    held.drawnThrough = Math.max(held.drawnThrough, id);
    showPicture(picture, id);
    return;
  }
  if (id && id <= held.drawnThrough) return;
  if (id && api.busy()) {
    await api.idle();
    if (id <= held.drawnThrough) return;
  }
  held.drawnThrough = Math.max(held.drawnThrough, id || 0);
  fetchPicture(held.drawnThrough);
}

// One fetch on its way at a time; those asked meanwhile become one, which
// covers the most any of them covers (null, whatever was shown, over all).
const fetchPicture = createLatest(
  async (covers) => {
    const answer = await fetch('/api/box.svg');
    return answer.ok ? { text: await answer.text(), covers } : null;
  },
  (picture) => {
    if (picture) showPicture(picture.text, picture.covers);
  },
  (waiting, newer) => (waiting === null || newer === null ? null : Math.max(waiting, newer)),
);

// The picture afresh, whatever was shown (a load, a restart).
export const redraw = () => fetchPicture(null);

// The picture is read by the HTML parser (its fast path for inline SVG);
// it comes from plexo alone and holds no script, which the page's policy
// would refuse anyway.
const reader = document.createElement('template');

// A picture no newer than the one shown (a fetch overtaken by an answer)
// is passed over; `covers` null shows it whatever was shown.
function showPicture(text, covers) {
  if (covers !== null && covers <= held.shownThrough) return;
  if (covers !== null) held.shownThrough = covers;
  reader.innerHTML = text.replace(/^<\?xml[^>]*>\s*/, '');
  const svg = reader.content.querySelector('svg');
  if (!svg) return;
  view.boxWidth = parseFloat(svg.getAttribute('width')) || view.boxWidth;
  view.boxHeight = parseFloat(svg.getAttribute('height')) || view.boxHeight;
  svg.setAttribute('preserveAspectRatio', 'none');
  svg.setAttribute('aria-hidden', 'true');
  $('box').replaceChildren(svg);
  // its size on screen
  fitPicture();
  // what a press would pick may have changed with the box (a chord, a size)
  pickAgain();
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn || 0) + 1);
}

// The picture keeps its viewBox in box units, so it stays sharp at any size.
export function fitPicture() {
  const svg = $('box').querySelector('svg');
  if (!svg) return;
  svg.setAttribute('width', view.boxWidth * view.zoom);
  svg.setAttribute('height', view.boxHeight * view.zoom);
  $('box-size').textContent = `${Math.round(view.boxWidth)} x ${Math.round(view.boxHeight)}`;
}

// The keys held as the host's bits (shift 1, control 2, alt 4, command 8).
const keysOf = (event) =>
  (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);

// A pointer position in box units, with the keys held (from `keys`, the
// pointer's own event by default).
function boxPoint(event, keys = event) {
  const rect = $('box').querySelector('svg').getBoundingClientRect();
  return {
    x: ((event.clientX - rect.left) * view.boxWidth) / rect.width,
    y: ((event.clientY - rect.top) * view.boxHeight) / rect.height,
    modifiers: keysOf(keys),
  };
}

// The pointer hovering over the box, unpressed: the readout says what a
// press there would pick, as the host finds it (a press on a copy of the
// box), again when the pointer moves, a key changes or the box repaints.
function pickHere() {
  if (held.hover && $('box').querySelector('svg')) held.picks.ask(boxPoint(held.hover.at, held.hover.keys));
}

// After a change of the box, a little later: a press's own picture and
// lines come first, and one question covers all its events.
export function pickAgain() {
  if (held.repicking || !held.hover) return;
  held.repicking = true;
  setTimeout(() => {
    held.repicking = false;
    pickHere();
  }, 30);
}

export function setUpBox({ currentPitch, setPitch, describePress }) {
  const box = $('box');
  let pressed = false;
  const readout = $('pick');
  held.picks = api.pickAsker(({ point, sent }) => {
    readout.value = held.hover ? describePress(sent) : '';
    // the height and keys it answers for, in box units
    readout.dataset.at = held.hover ? `${point.y.toFixed(1)} ${point.modifiers}` : '';
  });
  box.addEventListener('pointermove', (event) => {
    if (pressed || event.pointerType === 'touch') return;
    held.hover = { at: event, keys: event };
    pickHere();
  });
  box.addEventListener('pointerleave', () => {
    held.hover = null;
    readout.value = '';
    readout.dataset.at = '';
  });
  const keysChanged = (event) => {
    if (!held.hover || !['Shift', 'Alt', 'Control', 'Meta'].includes(event.key)) return;
    held.hover = { at: held.hover.at, keys: event };
    pickHere();
  };
  window.addEventListener('keydown', keysChanged);
  window.addEventListener('keyup', keysChanged);
  box.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || !box.querySelector('svg')) return;
    pressed = true;
    // an answer of before the press would only stand in the way of its
    // picture; the box's change asks again
    held.picks.cancel();
    // the staff takes focus, so that a later key is the staff's, not a button's
    box.focus({ preventScroll: true });
    box.setPointerCapture(event.pointerId);
    api.post('/api/mouse', { kind: 'mousedown', ...boxPoint(event) });
    event.preventDefault();
  });
  box.addEventListener('pointermove', (event) => {
    if (pressed) api.post('/api/mouse', { kind: 'mousedrag', ...boxPoint(event) }, 'drag');
  });
  const release = (event) => {
    if (!pressed) return;
    pressed = false;
    api.post('/api/mouse', { kind: 'mouseup', ...boxPoint(event) });
  };
  box.addEventListener('pointerup', release);
  box.addEventListener('pointercancel', release);
  box.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const pitch = currentPitch();
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      const next = Math.max(0, Math.min(127, pitch + (event.key === 'ArrowUp' ? 1 : -1)));
      // a key pressed again before the box answers steps on from this one
      setPitch(next);
      api.sendMessage(0, String(next));
    } else if (event.key === ' ') {
      api.sendMessage(0, 'bang');
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });

  const handle = $('resize');
  let start = null;
  handle.addEventListener('pointerdown', (event) => {
    start = { x: event.clientX, y: event.clientY, w: view.boxWidth, h: view.boxHeight };
    handle.setPointerCapture(event.pointerId);
    event.preventDefault();
  });
  handle.addEventListener('pointermove', (event) => {
    if (!start) return;
    const side = (from, moved) => Math.max(10, Math.min(4096, Math.round(from + moved / view.zoom)));
    api.post(
      '/api/size',
      { width: side(start.w, event.clientX - start.x), height: side(start.h, event.clientY - start.y) },
      'size',
    );
  });
  const end = () => {
    start = null;
  };
  handle.addEventListener('pointerup', end);
  handle.addEventListener('pointercancel', end);
}
