// midi.js: Web MIDI in and out, where the browser offers it. A note from
// the input (on the chosen channel, or any) is played as a key is (so
// `list pitch velocity` at the left inlet, as a MIDI input object feeding
// the box would send it), and its sustain pedal (controller 64) is the
// page's; notes from the outlets go to the output on the chosen channel.

import { allNotesOffBytes, midiBytes, noteOfMidi, pedalOfMidi } from './pitch.js';
import { loadChoices, saveChoice } from './prefs.js';

const $ = (id) => document.getElementById(id);
const midi = { access: null, input: null, output: null, inChannel: 0, outChannel: 1 };

export function midiOut(note) {
  const bytes = midiBytes(note, midi.outChannel);
  if (midi.output && bytes) midi.output.send(bytes);
}

// All Notes Off on the output's channel (a panic).
export function midiAllNotesOff() {
  const bytes = allNotesOffBytes(midi.outChannel);
  if (midi.output && bytes) midi.output.send(bytes);
}

function fillPorts(select, ports, chosenId) {
  select.replaceChildren(new Option('none', ''));
  for (const port of ports.values()) select.appendChild(new Option(port.name || port.id, port.id));
  select.value = [...ports.keys()].includes(chosenId) ? chosenId : '';
  select.disabled = false;
}

function fillChannels(select, withAny, chosen) {
  select.replaceChildren();
  if (withAny) select.appendChild(new Option('any', '0'));
  for (let c = 1; c <= 16; ++c) select.appendChild(new Option(String(c), String(c)));
  select.value = String(chosen);
}

// `note` hears the notes of the input, `pedal` its sustain pedal.
export async function setUpMidi({ note: sendNote, pedal }) {
  const choices = loadChoices();
  midi.inChannel = Number(choices.midiInChannel ?? 0);
  midi.outChannel = Number(choices.midiOutChannel ?? 1);
  fillChannels($('midi-in-channel'), true, midi.inChannel);
  fillChannels($('midi-out-channel'), false, midi.outChannel);
  $('midi-in-channel').addEventListener('change', (e) => {
    midi.inChannel = Number(e.target.value);
    saveChoice('midiInChannel', midi.inChannel);
  });
  $('midi-out-channel').addEventListener('change', (e) => {
    midi.outChannel = Number(e.target.value);
    saveChoice('midiOutChannel', midi.outChannel);
  });
  if (!navigator.requestMIDIAccess) return;
  try {
    midi.access = await navigator.requestMIDIAccess();
  } catch (e) {
    $('midi-status').textContent = `Web MIDI was refused: ${e.message || e}`;
    return;
  }
  const onMessage = (event) => {
    const note = noteOfMidi(event.data, midi.inChannel);
    if (note) sendNote(note);
    const down = pedalOfMidi(event.data, midi.inChannel);
    if (down !== null) pedal(down);
  };
  const chooseInput = (id) => {
    if (midi.input) midi.input.onmidimessage = null;
    midi.input = id ? midi.access.inputs.get(id) || null : null;
    if (midi.input) midi.input.onmidimessage = onMessage;
  };
  const chooseOutput = (id) => {
    midi.output = id ? midi.access.outputs.get(id) || null : null;
  };
  const refresh = () => {
    const now = loadChoices();
    fillPorts($('midi-input'), midi.access.inputs, midi.input ? midi.input.id : now.midiInput);
    fillPorts($('midi-output'), midi.access.outputs, midi.output ? midi.output.id : now.midiOutput);
    if (!midi.input && $('midi-input').value) chooseInput($('midi-input').value);
    if (!midi.output && $('midi-output').value) chooseOutput($('midi-output').value);
    $('midi-status').textContent = `${midi.access.inputs.size} MIDI input(s), ${midi.access.outputs.size} output(s).`;
  };
  refresh();
  midi.access.onstatechange = refresh;
  $('midi-input').addEventListener('change', (e) => {
    chooseInput(e.target.value);
    saveChoice('midiInput', e.target.value);
  });
  $('midi-output').addEventListener('change', (e) => {
    chooseOutput(e.target.value);
    saveChoice('midiOutput', e.target.value);
  });
}
