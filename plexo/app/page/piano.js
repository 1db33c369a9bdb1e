// piano.js: two ways to play the box as a keyboard player would: keys on
// screen (mouse, pen or touch) and the computer keyboard (keyboard.js has
// its map), which plays whatever was last clicked, unless the focus is in a
// text field (the staff keeps its own keys, Up, Down and Space, and passes
// the rest on). A key is a note-on, its release a note-off, as a MIDI
// keyboard's; Space is the sustain pedal. The keys light up for the notes
// that sound.

import { keyLabel, keyMap, octaveAfterKey, pitchOfKey, typing } from './keyboard.js';
import { noteName } from './notes.js';
import { loadChoices, saveChoice } from './prefs.js';

const $ = (id) => document.getElementById(id);

export function setUpPiano({ noteOn, noteOff, pedal, velocity }) {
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
      // in elevenths of the keyboard's width, which follows the page's
      key.style.left = `${((black ? whites - 12 / 34 : whites) * 100) / 11}%`;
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
    noteOn(pitch, velocity());
  };
  const stop = (id) => {
    if (!down.has(id)) return;
    noteOff(down.get(id));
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
  // Enter on a focused key plays it, as a click does
  keys.addEventListener('click', (event) => {
    const key = event.target.closest('.key');
    if (!key || key.disabled || event.detail !== 0) return;
    const pitch = Number(key.dataset.pitch);
    start('click', pitch);
    setTimeout(() => stop('click'), 300);
  });

  // on the window, so that whatever has the focus (a switch, a menu, a
  // button, the staff for the keys it does not keep) the keys play
  addEventListener('keydown', (event) => {
    if (typing(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.code === 'Space') {
      // the pedal, not a click of the focused button
      event.preventDefault();
      if (!event.repeat) pedal(true);
      return;
    }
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
  addEventListener('keyup', (event) => {
    if (event.code === 'Space' && !typing(event.target)) {
      event.preventDefault();
      pedal(false);
      return;
    }
    stop(event.code);
  });
  // a page left with keys down (another window, a closed tab) ends them
  addEventListener('blur', () => {
    for (const id of [...down.keys()]) stop(id);
    pedal(false);
  });
  $('octave-down').addEventListener('click', () => setOctave(octaveAfterKey('KeyZ', octave)));
  $('octave-up').addEventListener('click', () => setOctave(octaveAfterKey('KeyX', octave)));
  draw();

  // the notes that sound, lit on the keys
  return function showNote({ pitch, velocity: v }) {
    const key = keys.querySelector(`[data-pitch="${pitch}"]`);
    if (key) key.classList.toggle('sounding', v > 0);
  };
}
