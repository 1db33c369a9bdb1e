// notes.js: names of MIDI note numbers for the player: a letter, a sharp
// where there is one, and the octave, middle C being C4 (61 is C#4).
// This is a reading aid of the page's own, not the object's spelling.

const letters = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

export function noteName(pitch) {
  if (!Number.isInteger(pitch) || pitch < 0 || pitch > 127) return '';
  return `${letters[pitch % 12]}${Math.floor(pitch / 12) - 1}`;
}
