// main.js: the patch page. It draws nothing of the box itself: the box
// paints itself through the host's SVG back-end and the page shows that
// picture; what the box does comes back as events. What the page knows of
// the object comes from its class: attributes, help texts, name.

import * as api from './api.js';
import { fitPicture, pickAgain, redraw, redrawFor, setUpBox, view } from './box.js';
import { createHistory } from './history.js';
import { buildInspector, showAttribute } from './inspector.js';
import { clearLog, log } from './log.js';
import { setUpMarks } from './marks.js';
import { midiOut, setUpMidi } from './midi.js';
import { setUpPiano } from './piano.js';
import { createHeldNotes, createPairing, notesOutlets, pressText } from './pitch.js';
import { loadChoices, saveChoice } from './prefs.js';
import { buildPresets, showPresets } from './presets.js';
import { createSynth } from './sound.js';
import { connect } from './stream.js';

const $ = (id) => document.getElementById(id);
const synth = createSynth();
const held = createHeldNotes();
const page = {
  lastEvent: 0,
  server: '',
  outlets: [],
  notes: null,
  pairing: createPairing(null),
  pitchOut: 60,
  key: 'none',
};

// The box's key, when its class has a `key` attribute: notes are named in it.
function keepKey(name, values) {
  if (name === 'key') page.key = values && values.length ? String(values[0]) : 'none';
}
let showKey = () => {};

// The velocity box holds 0 to 127; an empty box means 64.
function velocity() {
  const text = $('velocity').value.trim();
  const v = text === '' ? 64 : Math.round(Number(text));
  return Number.isFinite(v) ? Math.max(0, Math.min(127, v)) : 64;
}

function showValue(value) {
  $('stored-value').value = value;
}

async function loadState() {
  const data = await api.get('/api/state');
  if (!data) return null;
  $('class-name').textContent = data.class;
  document.title = `${data.class}: patch page`;
  page.server = data.server;
  page.outlets = data.outlets || [];
  const notes = notesOutlets(page.outlets);
  page.notes = notes;
  page.pairing = createPairing(notes, () => page.key);
  page.key = 'none';
  for (const attr of data.attributes || []) keepKey(attr.name, attr.values);
  document.body.dataset.notes = notes ? 'yes' : 'no';
  labelOutlets(data.outlets || [], data.inlets || []);
  buildInspector(data.attributes);
  showPresets(data.presets || {});
  showValue(data.value);
  return data;
}

// The outlets' number boxes, one an outlet, named by the class's help texts.
function labelOutlets(outlets, inlets) {
  const area = $('outlets');
  area.replaceChildren();
  outlets.forEach((text, index) => {
    const label = document.createElement('label');
    label.textContent = `${text} `;
    const out = document.createElement('output');
    out.className = 'number';
    out.id = `out-${index}`;
    out.value = '0';
    const name = document.createElement('span');
    name.className = 'name';
    name.id = `out-${index}-name`;
    label.append(out, name);
    area.appendChild(label);
  });
  if (inlets[0]) $('message-label').textContent = `Message to the left inlet (${inlets[0]})`;
  if (inlets[1]) $('velocity-label').textContent = `Number to the right inlet (${inlets[1]})`;
}

function onOutlet(outlet, value, line) {
  const out = $(`out-${outlet}`);
  if (out) out.value = value;
  const note = page.pairing(outlet, value);
  log(line, undefined, note ? note.name : '');
  if (!note) return;
  const name = $(`out-${outlet}-name`);
  if (name) name.textContent = note.name ? ` ${note.name}` : '';
  page.pitchOut = note.pitch;
  held.note(note);
  midiOut(note);
  synth.play(note.pitch, note.velocity);
  showKey(note);
}

// A note-off for every note sent and not ended, to MIDI out and the synth.
function panic() {
  for (const pitch of held.ended()) {
    const off = { pitch, velocity: 0 };
    midiOut(off);
    synth.play(pitch, 0);
    showKey(off);
  }
  log('all notes off', 'sent');
}

function onEvent(event, id) {
  if (event.kind === 'out') onOutlet(event.outlet, event.value, event.line);
  else if (event.kind === 'error') log(event.line, 'error');
  else if (event.kind === 'post') log(event.line, 'post');
  else if (event.kind === 'redraw') redrawFor(id);
  else if (event.kind === 'attribute') {
    keepKey(event.name, event.values);
    showAttribute(event.name, event.values);
  } else if (event.kind === 'value') showValue(event.value);
  // what a press would pick follows the box's attributes and value
  if (event.kind === 'attribute' || event.kind === 'value') pickAgain();
  else if (event.kind === 'presets') showPresets(event.presets);
  else if (event.kind === 'patch') loadState();
}

function setUpMessages() {
  const history = createHistory();
  const field = $('message');
  $('message-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const line = field.value;
    if (!line.trim()) return;
    history.add(line);
    log(`> ${line}`, 'sent');
    api.sendMessage(0, line);
  });
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    field.value = history.step(event.key === 'ArrowUp' ? -1 : 1, field.value);
    event.preventDefault();
  });
  const velocityBox = $('velocity');
  velocityBox.addEventListener('change', () => {
    const v = velocity();
    velocityBox.value = String(v);
    api.sendMessage(1, String(v));
  });
}

async function start() {
  buildPresets();
  setUpBox({
    currentPitch: () => page.pitchOut,
    setPitch: (pitch) => {
      page.pitchOut = pitch;
    },
    describePress: (sent) => pressText(sent, page.notes, page.key),
  });
  setUpMessages();
  setUpMarks(log);
  const choices = loadChoices();
  const sound = $('sound');
  sound.checked = Boolean(choices.sound);
  sound.addEventListener('change', () => {
    saveChoice('sound', sound.checked);
    synth.switchOn(sound.checked);
  });
  if (sound.checked) synth.switchOn(true).catch(() => {});
  showKey = setUpPiano({
    play: (pitch, v) => api.sendMessage(0, `list ${pitch} ${v}`),
    velocity,
  });
  $('panic').addEventListener('click', panic);
  $('zoom').addEventListener('change', (event) => {
    view.zoom = Number(event.target.value);
    fitPicture();
  });
  $('clear-log').addEventListener('click', clearLog);
  $('save-patch').addEventListener('click', savePatch);
  $('load-patch').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadPatch(file);
  });
  $('load-patch-button').addEventListener('click', () => $('load-patch').click());
  api.onAnswers({ refused: (text) => log(text, 'error'), value: showValue, redraw: redrawFor });
  const data = await loadState();
  page.lastEvent = data ? data.event : 0;
  const stream = connect({
    after: page.lastEvent,
    server: page.server,
    onEvent,
    onStatus: (live) => {
      $('connection').textContent = live ? 'live' : 'reconnecting';
      $('connection').className = `connection ${live ? 'live' : 'lost'}`;
    },
    // plexo was started again: what this tab showed is of the old run
    onRestart: async () => {
      const fresh = await loadState();
      if (fresh) stream.setLast(fresh.event);
      log('plexo was started again: the page shows its new patch', 'post');
      await redraw();
    },
  });
  await redraw();
  await setUpMidi((note) => api.sendMessage(0, `list ${note.pitch} ${note.velocity}`));
  document.body.dataset.ready = 'yes';
}

async function savePatch() {
  await api.idle(); // what was asked before is in the saved patch
  const answer = await fetch('/api/patch');
  if (!answer.ok) {
    log(`the patch could not be saved (${answer.status})`, 'error');
    return;
  }
  const disposition = answer.headers.get('Content-Disposition') || '';
  const named = disposition.match(/filename="([^"]+)"/);
  const url = URL.createObjectURL(new Blob([await answer.text()], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = named ? named[1] : 'patch.json';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

async function loadPatch(file) {
  // in turn with every other request, so that none made before lands after
  const data = await api.postText('/api/patch', await file.text());
  if (!data) return;
  log(`loaded ${file.name}`, 'sent');
}

start();
