// prefs.js: the player's choices kept by the browser for the next visit
// (MIDI ports and channels, the sound switch, the octave); nothing of the
// box, which plexo keeps.

const key = 'plexo-page-choices';

export function loadChoices() {
  try {
    return JSON.parse(localStorage.getItem(key)) || {};
  } catch {
    return {};
  }
}

export function saveChoice(name, value) {
  const all = loadChoices();
  all[name] = value;
  try {
    localStorage.setItem(key, JSON.stringify(all));
  } catch {
    /* a browser that keeps nothing */
  }
}
