// notes.js: names of MIDI note numbers for the player: a letter, a sharp
// where there is one, and the octave, middle C being C4 (61 is C#4). In one
// of the thirty keys a box can be read in, the names its reference page
// gives for that key (E-flat major: 63 is Eb4), so that the log and the
// readout name a note as the box spells a number; a box spells a negative
// number, or a note given by name, as the page cannot see.

const letters = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

// The twelve pitch classes' names in each key, C up to B.
export const keySpellings = {
  C: 'C C# D Eb E F F# G Ab A Bb B',
  G: 'C C# D D# E F F# G G# A A# B',
  D: 'C C# D D# E F F# G G# A A# B',
  A: 'C C# D D# E F F# G G# A A# B',
  E: 'C C# D D# E F F# G G# A A# B',
  B: 'C C# D D# E F F# G G# A A# B',
  'F#': 'C C# D D# E E# F# G G# A A# B',
  'C#': 'B# C# D D# E E# F# G G# A A# B',
  F: 'C Db D Eb E F Gb G Ab A Bb B',
  Bb: 'C Db D Eb E F Gb G Ab A Bb B',
  Eb: 'C Db D Eb E F Gb G Ab A Bb B',
  Ab: 'C Db D Eb E F Gb G Ab A Bb B',
  Db: 'C Db D Eb E F Gb G Ab A Bb B',
  Gb: 'C Db D Eb E F Gb G Ab A Bb Cb',
  Cb: 'C Db D Eb Fb F Gb G Ab A Bb Cb',
  Am: 'C C# D D# E F F# G G# A Bb B',
  Em: 'C C# D D# E F F# G G# A A# B',
  Bm: 'C C# D D# E F F# G G# A A# B',
  'F#m': 'C C# D D# E E# F# G G# A A# B',
  'C#m': 'B# C# D D# E F F# G G# A A# B',
  'G#m': 'C C# D D# E E# F# F## G# A A# B',
  'D#m': 'B# C# C## D# E E# F# G G# A A# B',
  'A#m': 'B# C# D D# E E# F# F## G# G## A# B',
  Dm: 'C C# D Eb E F F# G Ab A Bb B',
  Gm: 'C Db D Eb E F F# G Ab A Bb B',
  Cm: 'C Db D Eb E F Gb G Ab A Bb B',
  Fm: 'C Db D Eb E F Gb G Ab A Bb B',
  Bbm: 'C Db D Eb E F Gb G Ab A Bb B',
  Ebm: 'C Db D Eb E F Gb G Ab A Bb Cb',
  Abm: 'C Db D Eb Fb F Gb G Ab A Bb Cb',
};

// B# belongs to the octave below its number's, Cb to the one above.
function octaveOf(name, pitch) {
  const octave = Math.floor(pitch / 12) - 1;
  if (name === 'B#') return octave - 1;
  if (name === 'Cb') return octave + 1;
  return octave;
}

export function noteName(pitch, key = 'none') {
  if (!Number.isInteger(pitch) || pitch < 0 || pitch > 127) return '';
  const row = Object.hasOwn(keySpellings, key) ? keySpellings[key].split(' ') : letters;
  const name = row[pitch % 12];
  return `${name}${octaveOf(name, pitch)}`;
}
