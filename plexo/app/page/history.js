// history.js: the message field's history, walked with Up and Down as a
// shell's: Up from the newest, Down back to the line being written.

export function createHistory(limit = 100) {
  const lines = [];
  let at = 0;
  let draft = '';
  return {
    add(line) {
      if (line && lines[lines.length - 1] !== line) lines.push(line);
      while (lines.length > limit) lines.shift();
      at = lines.length;
      draft = '';
    },
    // The line to show after Up (-1) or Down (+1) from `current`.
    step(direction, current) {
      if (at === lines.length) draft = current;
      at = Math.max(0, Math.min(lines.length, at + direction));
      return at === lines.length ? draft : lines[at];
    },
    get lines() {
      return [...lines];
    },
  };
}
