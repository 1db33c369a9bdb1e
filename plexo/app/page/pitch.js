// pitch.js: what is particular to a box that sends notes. The page knows
// a box only by what its class declares; a class whose outlets' help texts
// name a velocity and a note (or pitch) sends notes as the pair
// velocity-then-pitch, which this part joins into notes for the log, MIDI
// out, the synth and the panic button. A class without such outlets gets
// none of it.

import { noteName } from './notes.js';

// The outlet indexes of the pitch and the velocity, or null.
export function notesOutlets(outletTexts) {
  const find = (re) => outletTexts.findIndex((t) => re.test(String(t)));
  const velocity = find(/velocity/i);
  const pitch = outletTexts.findIndex((t, i) => i !== velocity && /note|pitch/i.test(String(t)));
  return velocity >= 0 && pitch >= 0 ? { pitch, velocity } : null;
}

// Joins outlet values into notes: the velocity comes first, then the
// pitch completes the pair. Returns the note for a pitch, else null; its
// name is spelled in the key `keyOf` gives (the box's `key`, if it has one).
export function createPairing(outlets, keyOf = () => 'none') {
  let velocity = 0;
  return function take(outlet, value) {
    if (!outlets) return null;
    if (outlet === outlets.velocity) {
      velocity = value;
      return null;
    }
    if (outlet !== outlets.pitch) return null;
    return { pitch: value, velocity, name: noteName(value, keyOf()) };
  };
}

// The notes sounding: a note-on holds its pitch, a note-off (velocity 0)
// ends it; `ended` lists what a panic must end.
export function createHeldNotes() {
  const held = new Set();
  return {
    note({ pitch, velocity }) {
      if (velocity > 0) held.add(pitch);
      else held.delete(pitch);
    },
    ended() {
      const all = [...held];
      held.clear();
      return all;
    },
    get size() {
      return held.size;
    },
  };
}

// MIDI bytes of a note on channel 1 to 16; null when it is out of MIDI's
// range (a pitch or velocity beyond 0 to 127).
export function midiBytes({ pitch, velocity }, channel = 1) {
  const ok = (n) => Number.isInteger(n) && n >= 0 && n <= 127;
  if (!ok(pitch) || !ok(velocity) || !(channel >= 1 && channel <= 16)) return null;
  const c = channel - 1;
  return velocity > 0 ? [0x90 | c, pitch, velocity] : [0x80 | c, pitch, 0];
}

// A MIDI message from an input as a note, when it is one on `channel`
// (0 for any): a note-on of velocity 0 is a note-off.
export function noteOfMidi(data, channel = 0) {
  const [status, pitch, velocity] = data;
  const kind = status & 0xf0;
  if (channel && (status & 0x0f) !== channel - 1) return null;
  if (kind === 0x90) return { pitch, velocity };
  if (kind === 0x80) return { pitch, velocity: 0 };
  return null;
}

// The readout of what a press would do, from the outlets' values it would
// send: the last note is the one picked (one sounding may end before it),
// which a chord may lose instead (velocity 0); the values themselves for a
// class without notes.
export function pressText(sent, outlets, key = 'none') {
  if (!sent || !sent.length) return '';
  const take = createPairing(outlets, () => key);
  let picked = null;
  for (const { outlet, value } of sent) picked = take(outlet, value) || picked;
  if (!picked) {
    return `a press here sends ${sent.map(({ outlet, value }) => `${value} from outlet ${outlet}`).join(', ')}`;
  }
  const name = picked.name ? `${picked.name} (${picked.pitch})` : String(picked.pitch);
  return picked.velocity === 0 ? `a press here ends ${name}` : `a press here picks ${name}`;
}
