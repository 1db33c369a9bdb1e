// keyboard.js: the computer keyboard as a piano, two rows: the letters
// row A S D F G H J K L ; ' for the white keys from C, the row above
// (W E T Y U O P) for the black keys; Z and X shift the octave down and up.
// Keys are read by their place (KeyboardEvent.code), so that any layout
// plays the same notes.

const white = ['KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote'];
const whiteSteps = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17];
const black = { KeyW: 1, KeyE: 3, KeyT: 6, KeyY: 8, KeyU: 10, KeyO: 13, KeyP: 15 };

export const lowestOctave = 0;
export const highestOctave = 8;

// The MIDI pitch of a key in the octave whose C is (octave + 1) * 12
// (octave 4: middle C, 60), or null for a key that plays nothing.
export function pitchOfKey(code, octave) {
  const base = (octave + 1) * 12;
  const w = white.indexOf(code);
  const step = w >= 0 ? whiteSteps[w] : black[code];
  if (step === undefined) return null;
  const pitch = base + step;
  return pitch >= 0 && pitch <= 127 ? pitch : null;
}

// The octave after an octave key, or null for another key.
export function octaveAfterKey(code, octave) {
  if (code === 'KeyZ') return Math.max(lowestOctave, octave - 1);
  if (code === 'KeyX') return Math.min(highestOctave, octave + 1);
  return null;
}

// Every key of the map with its step, for drawing the keys on screen.
export function keyMap() {
  return [
    ...white.map((code, i) => ({ code, step: whiteSteps[i], black: false })),
    ...Object.entries(black).map(([code, step]) => ({ code, step, black: true })),
  ].sort((a, b) => a.step - b.step);
}

// The label of a key code as printed on a US keyboard.
export function keyLabel(code) {
  if (code.startsWith('Key')) return code.slice(3);
  return { Semicolon: ';', Quote: "'" }[code] || code;
}

// Where keys are typed, not played: a text field (a switch, a menu, a
// button or the staff leaves them to the keyboard).
const textTypes = new Set(['text', 'search', 'number', 'email', 'url', 'tel', 'password']);
export function typing(target) {
  if (!target) return false;
  if (target.isContentEditable || target.tagName === 'TEXTAREA') return true;
  return target.tagName === 'INPUT' && textTypes.has(target.type || 'text');
}
