// marks.js: the field that marks notes: the notes typed there (numbers or
// names, as a chord's notes are written) go to the box as `highlight`,
// which draws them in its highlight colour; Clear sends `highlight` alone.
// Marks are the box's state and nobody reports them back, so the field
// keeps what was typed rather than showing what the box holds, until the
// box is gone (a patch loaded, plexo started again) and its marks with it.

import * as api from './api.js';

// The message for a field's text: its words, whatever spaces or commas
// stand between them; an empty field clears the marks.
export function highlightLine(text) {
  const words = String(text)
    .split(/[\s,]+/)
    .filter((word) => word !== '');
  return ['highlight', ...words].join(' ');
}

// Sets up the field; returns what empties it when the box's marks are gone.
export function setUpMarks(log) {
  const form = document.getElementById('marks-form');
  const field = document.getElementById('marks');
  const send = (line) => {
    log(`> ${line}`, 'sent');
    api.sendMessage(0, line);
  };
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    send(highlightLine(field.value));
  });
  document.getElementById('clear-marks').addEventListener('click', () => {
    field.value = '';
    send(highlightLine(''));
  });
  return () => {
    field.value = '';
  };
}
