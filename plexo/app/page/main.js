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
import { midiAllNotesOff, midiOut, setUpMidi } from './midi.js';
import { setUpPiano } from './piano.js';
import {
  createEchoes,
  createHeldNotes,
  createPairing,
  midiHighest,
  midiLowest,
  notesInValue,
  pressText,
} from './pitch.js';
import { loadChoices, saveChoice } from './prefs.js';
import { buildPresets, showPresets } from './presets.js';
import { createSynth } from './sound.js';
import { connect } from './stream.js';
import { createSustain } from './sustain.js';

const $ = (id) => document.getElementById(id);

// What the page holds of the box and of what it plays, in one store.
const page = {
  lastEvent: 0,
  server: '',
  outlets: [],
  notes: null, // the outlets of a note's pitch and velocity, or null
  pairing: createPairing(null),
  pitchOut: 60,
  synth: createSynth(),
  held: createHeldNotes(), // what sounds: sent to MIDI out and the synth
  echoes: createEchoes(), // notes the synth started before the box answered
  showKey: () => {},
  forgetMarks: () => {},
  key: 'none',
};

// The box's key, when its class has a `key` attribute: notes are named in it.
function keepKey(name, values) {
  if (name === 'key') page.key = values && values.length ? String(values[0]) : 'none';
}

// The velocity box holds MIDI's range; an empty box means 64.
function velocity() {
  const text = $('velocity').value.trim();
  const v = text === '' ? 64 : Math.round(Number(text));
  return Number.isFinite(v) ? Math.max(midiLowest, Math.min(midiHighest, v)) : 64;
}

// A note the page ends itself, on MIDI out, in the synth and on the keys.
function endNote(pitch) {
  const off = { pitch, velocity: 0 };
  midiOut(off);
  page.synth.play(pitch, 0);
  page.showKey(off);
}

// Every note the page has sounding ends: a panic, a patch loaded, plexo
// started again, the tab closed. The notes the pedal holds go with them, so
// that its rise sends their note-offs to no new box.
function endAll() {
  for (const pitch of page.held.ended()) endNote(pitch);
  page.synth.silence();
  sustain.forget();
}

function showValue(value) {
  $('stored-value').value = value;
  // a box that holds one note has only that one sounding
  if (page.notes) for (const pitch of page.held.held(notesInValue(value))) endNote(pitch);
}

// What an inlet but the first last took, from whichever tab: the velocity
// box shows the right inlet's.
function showTaken(inlet, values) {
  const box = $('velocity');
  // not over what is being typed into it
  if (document.activeElement === box) return;
  if (inlet === 1 && values && values.length === 1 && typeof values[0] === 'number') box.value = String(values[0]);
}

// A key played (on screen, typed, from a MIDI input): the synth starts it
// at once, and the box is sent it as a MIDI input object would.
function playKey(pitch, v) {
  if (page.notes && page.synth.context) {
    page.synth.play(pitch, v);
    page.echoes.expect(pitch, v);
  }
  api.sendMessage(0, `list ${pitch} ${v}`);
}
const sustain = createSustain(playKey);

async function loadState() {
  const data = await api.get('/api/state');
  if (!data) return null;
  $('class-name').textContent = data.class;
  document.title = `${data.class}: patch page`;
  page.server = data.server;
  page.outlets = data.outlets || [];
  page.notes = data.notes || null;
  page.pairing = createPairing(page.notes, () => page.key);
  page.key = 'none';
  for (const attr of data.attributes || []) keepKey(attr.name, attr.values);
  document.body.dataset.notes = page.notes ? 'yes' : 'no';
  // the box's size, else the one its class declares for a new box
  const size = data.size && data.size.length === 2 ? data.size : data.defaultSize;
  if (size && size.length === 2) [view.boxWidth, view.boxHeight] = size;
  labelOutlets(data.outlets || [], data.inlets || []);
  buildInspector(data.attributes);
  showPresets(data.presets || {});
  showValue(data.value);
  showTaken(1, (data.taken || {})['1']);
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
  page.held.note(note);
  midiOut(note);
  // a key's note is sounding already; the box's answer is only shown
  if (!page.echoes.heard(note)) page.synth.play(note.pitch, note.velocity);
  page.showKey(note);
}

// A note-off for every note sent and not ended, to MIDI out and the synth,
// the pedal up and All Notes Off on MIDI out.
function panic() {
  sustain.pedal(false);
  endAll();
  midiAllNotesOff();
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
  else if (event.kind === 'taken') showTaken(event.inlet, event.values);
  else if (event.kind === 'patch') {
    // the box that sent them, and marked notes, is gone
    endAll();
    page.forgetMarks();
    loadState();
  }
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
  page.forgetMarks = setUpMarks(log);
  const choices = loadChoices();
  const sound = $('sound');
  sound.checked = Boolean(choices.sound);
  sound.addEventListener('change', () => {
    saveChoice('sound', sound.checked);
    page.synth.switchOn(sound.checked);
  });
  if (sound.checked) page.synth.switchOn(true).catch(() => {});
  // the pedal on screen: held down as long as the pointer is
  const pedalButton = $('sustain');
  const pedalDown = (down) => () => {
    sustain.pedal(down);
    pedalButton.dataset.down = down ? 'yes' : 'no';
  };
  pedalButton.addEventListener('pointerdown', pedalDown(true));
  for (const kind of ['pointerup', 'pointercancel', 'pointerleave'])
    pedalButton.addEventListener(kind, pedalDown(false));
  page.showKey = setUpPiano({
    noteOn: (pitch, v) => sustain.noteOn(pitch, v),
    noteOff: (pitch) => sustain.noteOff(pitch),
    pedal: (down) => pedalDown(down)(),
    velocity,
  });
  $('velocity').min = String(midiLowest);
  $('velocity').max = String(midiHighest);
  // a closed tab leaves nothing sounding on MIDI out
  addEventListener('pagehide', endAll);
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
      endAll();
      page.forgetMarks();
      const fresh = await loadState();
      if (fresh) stream.setLast(fresh.event);
      log('plexo was started again: the page shows its new patch', 'post');
      await redraw();
    },
  });
  await redraw();
  await setUpMidi({
    note: (note) => (note.velocity > 0 ? sustain.noteOn(note.pitch, note.velocity) : sustain.noteOff(note.pitch)),
    pedal: (down) => pedalDown(down)(),
  });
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
