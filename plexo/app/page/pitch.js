// pitch.js: what is particular to a box that sends notes. The page knows
// a box only by what its class declares and does: the server finds which
// outlets carry a note's pitch and velocity by sending a copy of the box a
// note (the state's `notes`), and this part joins their values into notes
// for the log, MIDI out, the synth and the panic button. A class without
// such outlets gets none of it.

import { noteName } from './notes.js';

// MIDI's range of pitches and velocities, which the page's keys, MIDI and
// synth keep to.
export const midiLowest = 0;
export const midiHighest = 127;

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

// The notes the page has sounding (sent to MIDI out and the synth, lit on
// the keys): a note-on holds its pitch, a note-off (velocity 0) ends it.
// A box that holds one note (its stored value a single note: a monophonic
// box) and does not end a note before the next has only its last note
// sounding: `held(count)`, told how many notes the box holds, returns the
// pitches the page must end itself. Once the last note sent has ended, the
// one note left is one the box still holds (a chord of two that lost a
// note), and nothing is ended. `ended` lists what a panic, a load, a
// restart or a closed tab ends.
export function createHeldNotes() {
  const held = new Set();
  let last = null;
  return {
    note({ pitch, velocity }) {
      if (velocity > 0) {
        held.add(pitch);
        last = pitch;
      } else {
        held.delete(pitch);
        // the last note ended: a box left holding one note holds one it
        // sent earlier (a chord that lost a note), which sounds on
        if (pitch === last) last = null;
      }
    },
    held(count) {
      if (count !== 1 || last === null) return [];
      const over = [...held].filter((pitch) => pitch !== last);
      for (const pitch of over) held.delete(pitch);
      return over;
    },
    ended() {
      const all = [...held];
      held.clear();
      last = null;
      return all;
    },
    get size() {
      return held.size;
    },
  };
}

// How many notes a stored value holds: its words in pairs (note and
// velocity), as a box of notes stores them.
export function notesInValue(value) {
  const words = String(value ?? '')
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  return Math.floor(words.length / 2);
}

// The notes the page started itself before the box answered (a key played
// into the synth at once): the box's answer with the same note is then no
// new note for the synth. `heard` says whether a note from the box is one
// of them, and forgets it.
export function createEchoes() {
  const waiting = [];
  return {
    expect(pitch, velocity) {
      waiting.push(`${pitch} ${velocity > 0 ? 'on' : 'off'}`);
      // answers that never come (a refused request) are not kept for ever
      if (waiting.length > 64) waiting.shift();
    },
    heard({ pitch, velocity }) {
      const at = waiting.indexOf(`${pitch} ${velocity > 0 ? 'on' : 'off'}`);
      if (at < 0) return false;
      waiting.splice(at, 1);
      return true;
    },
  };
}

// MIDI bytes of a note on channel 1 to 16; null when it is out of MIDI's
// range (a pitch or velocity beyond 0 to 127).
export function midiBytes({ pitch, velocity }, channel = 1) {
  const ok = (n) => Number.isInteger(n) && n >= midiLowest && n <= midiHighest;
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

// The sustain pedal (controller 64) from an input on `channel` (0 for
// any): true down (64 and above), false up, null for any other message.
export function pedalOfMidi(data, channel = 0) {
  const [status, controller, value] = data;
  if (channel && (status & 0x0f) !== channel - 1) return null;
  if ((status & 0xf0) !== 0xb0 || controller !== 64) return null;
  return value >= 64;
}

// All Notes Off (controller 123) on a channel, for a panic.
export function allNotesOffBytes(channel = 1) {
  return channel >= 1 && channel <= 16 ? [0xb0 | (channel - 1), 123, 0] : null;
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
