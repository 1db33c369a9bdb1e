// piano.js: two ways to play the box as a keyboard player would: keys on
// screen (mouse, pen or touch) and the computer keyboard (keyboard.js has
// its map). A key sends `list pitch velocity` to the left inlet, its
// release `list pitch 0`, as a MIDI keyboard would; the keys light up for
// the notes the box sends.

import { keyLabel, keyMap, octaveAfterKey, pitchOfKey } from './keyboard.js';
import { noteName } from './notes.js';
import { loadChoices, saveChoice } from './prefs.js';

const $ = (id) => document.getElementById(id);

export function setUpPiano({ play, velocity }) {
  let octave = Number(loadChoices().octave ?? 4);
  const keys = $('piano');
  const down = new Map(); // key code or pointer id -> pitch

  function draw() {
    keys.replaceChildren();
    let whites = 0;
    for (const { code, black } of keyMap()) {
      const pitch = pitchOfKey(code, octave);
      const key = document.createElement('button');
      key.type = 'button';
      key.className = black ? 'key black' : 'key white';
      key.dataset.pitch = pitch ?? '';
      key.disabled = pitch === null;
      key.textContent = keyLabel(code);
      key.setAttribute('aria-label', pitch === null ? 'no note' : `${noteName(pitch)} (key ${keyLabel(code)})`);
      // a black key over the line after the white keys before it
      key.style.left = `${black ? whites * 34 - 12 : whites * 34}px`;
      if (!black) whites += 1;
      keys.appendChild(key);
    }
    $('octave').textContent = `C${octave}`;
  }

  // the octave shown and played, kept for the next visit
  const setOctave = (next) => {
    octave = next;
    saveChoice('octave', octave);
    draw();
  };

  const start = (id, pitch) => {
    if (pitch === null || down.has(id)) return;
    down.set(id, pitch);
    play(pitch, velocity());
  };
  const stop = (id) => {
    if (!down.has(id)) return;
    play(down.get(id), 0);
    down.delete(id);
  };

  keys.addEventListener('pointerdown', (event) => {
    const key = event.target.closest('.key');
    if (!key || key.disabled) return;
    keys.setPointerCapture(event.pointerId);
    start(`pointer ${event.pointerId}`, Number(key.dataset.pitch));
    event.preventDefault();
  });
  for (const kind of ['pointerup', 'pointercancel'])
    keys.addEventListener(kind, (event) => stop(`pointer ${event.pointerId}`));
  // Enter or Space on a focused key plays it, as a click does
  keys.addEventListener('click', (event) => {
    const key = event.target.closest('.key');
    if (!key || key.disabled || event.detail !== 0) return;
    const pitch = Number(key.dataset.pitch);
    play(pitch, velocity());
    setTimeout(() => play(pitch, 0), 300);
  });

  const typing = (t) => t && (t.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(t.tagName));
  addEventListener('keydown', (event) => {
    if (typing(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target && event.target.id === 'box') return; // the staff's own keys
    const next = octaveAfterKey(event.code, octave);
    if (next !== null) {
      setOctave(next);
      event.preventDefault();
      return;
    }
    const pitch = pitchOfKey(event.code, octave);
    if (pitch === null) return;
    event.preventDefault();
    if (!event.repeat) start(event.code, pitch);
  });
  addEventListener('keyup', (event) => stop(event.code));
  addEventListener('blur', () => {
    for (const id of [...down.keys()]) stop(id);
  });
  $('octave-down').addEventListener('click', () => setOctave(octaveAfterKey('KeyZ', octave)));
  $('octave-up').addEventListener('click', () => setOctave(octaveAfterKey('KeyX', octave)));
  draw();

  // the notes the box sends, lit on the keys
  return function showNote({ pitch, velocity: v }) {
    const key = keys.querySelector(`[data-pitch="${pitch}"]`);
    if (key) key.classList.toggle('sounding', v > 0);
  };
}
