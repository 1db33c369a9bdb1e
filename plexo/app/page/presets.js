// presets.js: eight preset slots to store and recall, each showing what it
// holds, as the box's presets hold it (plexo tells every page after a store).

import * as api from './api.js';

export const slots = 8;
const area = () => document.getElementById('presets');

export function buildPresets() {
  for (let slot = 1; slot <= slots; ++slot) {
    const row = document.createElement('div');
    row.className = 'slot';
    row.dataset.slot = slot;
    const name = document.createElement('span');
    name.textContent = String(slot);
    const store = document.createElement('button');
    store.type = 'button';
    store.textContent = 'Store';
    store.className = 'store';
    store.setAttribute('aria-label', `Store preset ${slot}`);
    const recall = document.createElement('button');
    recall.type = 'button';
    recall.textContent = 'Recall';
    recall.className = 'recall';
    recall.setAttribute('aria-label', `Recall preset ${slot}`);
    recall.disabled = true;
    const readout = document.createElement('output');
    readout.setAttribute('aria-label', `Preset ${slot} holds`);
    store.addEventListener('click', () => api.post('/api/preset', { action: 'store', slot }));
    recall.addEventListener('click', () => api.post('/api/preset', { action: 'recall', slot }));
    row.append(name, store, recall, readout);
    area().appendChild(row);
  }
}

// A slot's readout, or none for a slot never stored.
function showSlot(slot, holds) {
  const row = area().querySelector(`[data-slot="${slot}"]`);
  if (!row) return;
  const readout = row.querySelector('output');
  readout.value = holds ?? '';
  readout.title = readout.value;
  row.querySelector('.recall').disabled = holds === undefined;
}

// The slots the patch has (a script may have stored some); a load forgets
// them, as the host's does.
export function showPresets(presets) {
  for (let slot = 1; slot <= slots; ++slot) showSlot(slot, presets[String(slot)]);
}
