// log.js: what went out, one line an entry, the newest last; a polite live
// region, so that a screen reader says each note with its name.

const $ = (id) => document.getElementById(id);

export function log(text, kind, name) {
  const area = $('log');
  const entry = document.createElement('div');
  const line = document.createElement('span');
  line.className = 'line';
  line.textContent = text;
  entry.appendChild(line);
  if (name) {
    const spelled = document.createElement('span');
    spelled.className = 'name';
    spelled.textContent = ` ${name}`;
    entry.appendChild(spelled);
  }
  if (kind) entry.className = kind;
  area.appendChild(entry);
  while (area.childElementCount > 500) area.firstElementChild.remove();
  area.scrollTop = area.scrollHeight;
}

export const clearLog = () => $('log').replaceChildren();
