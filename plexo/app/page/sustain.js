// sustain.js: the sustain pedal between the keys (on screen, the computer
// keyboard, a MIDI input) and the box. While it is down, a key released
// sends no note-off: the note sounds on until the pedal rises, which ends
// every note released meanwhile; a note struck again meanwhile is held by
// its key once more.

export function createSustain(send) {
  let down = false;
  const released = new Set();
  return {
    noteOn(pitch, velocity) {
      released.delete(pitch);
      send(pitch, velocity);
    },
    noteOff(pitch) {
      if (down) released.add(pitch);
      else send(pitch, 0);
    },
    pedal(pressed) {
      down = Boolean(pressed);
      if (down) return;
      for (const pitch of released) send(pitch, 0);
      released.clear();
    },
    // The notes released under the pedal were a box's that is gone (a
    // patch loaded, plexo started again): its rise sends them to no other.
    forget() {
      released.clear();
    },
    get down() {
      return down;
    },
  };
}
