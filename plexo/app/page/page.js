// page.js: the patch page. It draws nothing of the box itself: the box
// paints itself through the host's SVG back-end and the page shows that
// picture, scaled. The pointer on the picture becomes the host's mousedown
// and mousedrag in box units; what the box sends comes back as events.
'use strict';

const page = (() => {
  const $ = (id) => document.getElementById(id);
  const state = { boxWidth: 75, boxHeight: 198, zoom: 2, attributes: [], lastEvent: 0,
                  velocityOut: 0, pitchOut: 0 };

  // ---- talking to plexo ---------------------------------------------------

  // Requests reach the host in the order they are made; a drag that is
  // still waiting is replaced by a newer one, as a host coalesces moves.
  let queue = Promise.resolve();
  let waiting = null;

  async function request(path, body, raw) {
    const options = body === undefined ? {} : {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: raw ? body : JSON.stringify(body),
    };
    let answer;
    try {
      answer = await fetch(path, options);
    } catch (e) {
      log(`plexo cannot be reached: ${e.message}`, 'error');
      return null;
    }
    const data = await answer.json().catch(() => ({}));
    if (!answer.ok) {
      log(`refused (${answer.status}): ${data.error || answer.statusText}`, 'error');
      return null;
    }
    if ('value' in data) $('stored-value').value = data.value;
    return data;
  }

  function send(path, body, mergeKey, raw) {
    if (mergeKey && waiting && waiting.key === mergeKey) {
      waiting.body = body;
      return waiting.promise;
    }
    const item = { key: mergeKey, body };
    item.promise = queue.then(() => {
      if (waiting === item) waiting = null;
      return request(path, item.body, raw);
    });
    waiting = mergeKey ? item : null;
    queue = item.promise.catch(() => null);
    return item.promise;
  }

  const sendMessage = (inlet, line) => send('/api/message', { inlet, line });

  // ---- the log ------------------------------------------------------------

  function log(text, kind) {
    const area = $('log');
    const line = document.createElement('div');
    line.textContent = text;
    if (kind) line.className = kind;
    area.appendChild(line);
    while (area.childElementCount > 500) area.firstElementChild.remove();
    area.scrollTop = area.scrollHeight;
  }

  // ---- the box ------------------------------------------------------------

  let drawing = false, drawAgain = false;

  async function redraw() {
    if (drawing) { drawAgain = true; return; }
    drawing = true;
    try {
      const answer = await fetch('/api/box.svg');
      if (answer.ok) showPicture(await answer.text());
    } catch (e) { /* the next repaint tries again */ }
    drawing = false;
    if (drawAgain) { drawAgain = false; redraw(); }
  }

  function showPicture(text) {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    const svg = doc.documentElement;
    if (svg.nodeName !== 'svg') return;
    state.boxWidth = parseFloat(svg.getAttribute('width')) || state.boxWidth;
    state.boxHeight = parseFloat(svg.getAttribute('height')) || state.boxHeight;
    const shown = document.importNode(svg, true);
    shown.setAttribute('preserveAspectRatio', 'none');
    $('box').replaceChildren(shown);
    fitPicture();
  }

  // The picture keeps its viewBox in box units, so it stays sharp at any size.
  function fitPicture() {
    const svg = $('box').querySelector('svg');
    if (!svg) return;
    svg.setAttribute('width', state.boxWidth * state.zoom);
    svg.setAttribute('height', state.boxHeight * state.zoom);
    $('box-size').textContent = `${Math.round(state.boxWidth)} x ${Math.round(state.boxHeight)}`;
  }

  // A pointer position in box units, y growing downward from the top edge.
  function boxPoint(event) {
    const rect = $('box').querySelector('svg').getBoundingClientRect();
    return {
      x: (event.clientX - rect.left) * state.boxWidth / rect.width,
      y: (event.clientY - rect.top) * state.boxHeight / rect.height,
    };
  }

  function setUpMouse() {
    const box = $('box');
    let pressed = false;
    box.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || !box.querySelector('svg')) return;
      pressed = true;
      box.setPointerCapture(event.pointerId);
      send('/api/mouse', { kind: 'mousedown', ...boxPoint(event) });
      event.preventDefault();
    });
    box.addEventListener('pointermove', (event) => {
      if (pressed) send('/api/mouse', { kind: 'mousedrag', ...boxPoint(event) }, 'drag');
    });
    const release = (event) => {
      if (!pressed) return;
      pressed = false;
      send('/api/mouse', { kind: 'mouseup', ...boxPoint(event) });
    };
    box.addEventListener('pointerup', release);
    box.addEventListener('pointercancel', release);
  }

  // Dragging the corner sets the width and height of patching_rect.
  function setUpResize() {
    const handle = $('resize');
    let start = null;
    handle.addEventListener('pointerdown', (event) => {
      start = { x: event.clientX, y: event.clientY, w: state.boxWidth, h: state.boxHeight };
      handle.setPointerCapture(event.pointerId);
      event.preventDefault();
    });
    handle.addEventListener('pointermove', (event) => {
      if (!start) return;
      const width = Math.max(10, Math.round(start.w + (event.clientX - start.x) / state.zoom));
      const height = Math.max(10, Math.round(start.h + (event.clientY - start.y) / state.zoom));
      send('/api/size', { width, height }, 'size');
    });
    const end = () => { start = null; };
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  }

  // ---- the inspector, from the class's own attribute list ---------------

  const channel = (v) => Math.max(0, Math.min(255, Math.round(Number(v) * 255)));
  const hex = (values) => '#' + values.slice(0, 3).map((v) => channel(v).toString(16).padStart(2, '0')).join('');

  function words(text) {
    return text.trim().split(/\s+/).filter(Boolean).map((w) => (/^-?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(w) ? Number(w) : w));
  }

  // Changes of one attribute that wait their turn are joined (a colour
  // picker dragged across its field).
  function setAttribute(name, values) {
    return send('/api/attribute', { name, values }, `attribute ${name}`).then((data) => {
      if (data) showValues(name, data.values);
      return data;
    });
  }

  function control(attr) {
    const style = attr.style;
    const values = attr.values;
    if (style === 'onoff') {
      const label = document.createElement('label');
      label.className = 'switch';
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = Number(values[0]) !== 0;
      box.addEventListener('change', () => setAttribute(attr.name, [box.checked ? 1 : 0]));
      label.appendChild(box);
      return { element: label, show: (v) => { box.checked = Number(v[0]) !== 0; } };
    }
    if ((style === 'enumindex' || style === 'enum') && attr.enum.length) {
      const select = document.createElement('select');
      attr.enum.forEach((name, index) => {
        const option = document.createElement('option');
        option.value = style === 'enumindex' ? String(index) : String(name);
        option.textContent = String(name);
        select.appendChild(option);
      });
      select.value = String(values[0]);
      select.addEventListener('change', () =>
        setAttribute(attr.name, [style === 'enumindex' ? Number(select.value) : select.value]));
      return { element: select, show: (v) => { select.value = String(v[0]); } };
    }
    if (style === 'rgba' || style === 'rgb') {
      const span = document.createElement('span');
      span.className = 'colour';
      const picker = document.createElement('input');
      picker.type = 'color';
      const alpha = document.createElement('input');
      alpha.type = 'number';
      alpha.min = 0; alpha.max = 1; alpha.step = 0.05;
      alpha.title = 'alpha';
      const show = (v) => { picker.value = hex(v); alpha.value = v.length > 3 ? v[3] : 1; };
      show(values);
      const apply = () => {
        const rgb = [1, 3, 5].map((i) => parseInt(picker.value.slice(i, i + 2), 16) / 255);
        setAttribute(attr.name, style === 'rgba' ? [...rgb, Number(alpha.value)] : rgb);
      };
      picker.addEventListener('input', apply);
      alpha.addEventListener('change', apply);
      span.append(picker);
      if (style === 'rgba') span.append(alpha);
      return { element: span, show };
    }
    const field = document.createElement('input');
    field.type = 'text';
    field.value = values.join(' ');
    field.addEventListener('change', () => setAttribute(attr.name, words(field.value)));
    return { element: field, show: (v) => { field.value = v.join(' '); } };
  }

  const shown = new Map();

  function showValues(name, values) {
    const c = shown.get(name);
    if (c && values) c.show(values);
  }

  function buildInspector(attributes) {
    const inspector = $('inspector');
    inspector.replaceChildren();
    shown.clear();
    const groups = new Map();
    for (const attr of attributes) {
      const category = attr.category || 'Other';
      if (!groups.has(category)) {
        const set = document.createElement('fieldset');
        const legend = document.createElement('legend');
        legend.textContent = category;
        set.appendChild(legend);
        groups.set(category, set);
        inspector.appendChild(set);
      }
      const row = document.createElement('div');
      row.className = 'attribute';
      row.dataset.attribute = attr.name;
      row.dataset.style = attr.style;
      const label = document.createElement('span');
      label.textContent = attr.label;
      label.title = attr.name;
      const c = control(attr);
      c.element.setAttribute('aria-label', attr.label);
      row.append(label, c.element);
      groups.get(category).appendChild(row);
      shown.set(attr.name, c);
    }
  }

  async function loadState() {
    const data = await request('/api/state');
    if (!data) return null;
    $('class-name').textContent = data.class;
    state.attributes = data.attributes;
    buildInspector(data.attributes);
    showPresets(data.presets || {});
    return data;
  }

  // ---- presets and the patch --------------------------------------------

  const slots = 8;

  function buildPresets() {
    const area = $('presets');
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
      const recall = document.createElement('button');
      recall.type = 'button';
      recall.textContent = 'Recall';
      recall.className = 'recall';
      recall.disabled = true;
      const readout = document.createElement('output');
      store.addEventListener('click', async () => {
        const data = await send('/api/preset', { action: 'store', slot });
        if (!data) return;
        const prefix = `preset ${slot}: `;
        showSlot(slot, data.lines.filter((l) => l.startsWith(prefix)).map((l) => l.slice(prefix.length)).join('; '));
      });
      recall.addEventListener('click', () => send('/api/preset', { action: 'recall', slot }));
      row.append(name, store, recall, readout);
      area.appendChild(row);
    }
  }

  // A slot's readout, or none for a slot never stored.
  function showSlot(slot, holds) {
    const row = $('presets').querySelector(`[data-slot="${slot}"]`);
    if (!row) return;
    const readout = row.querySelector('output');
    readout.value = holds ?? '';
    readout.title = readout.value;
    row.querySelector('.recall').disabled = holds === undefined;
  }

  // The slots the patch has (a script may have stored some); a load
  // forgets them, as the host's does.
  function showPresets(presets) {
    for (let slot = 1; slot <= slots; ++slot) showSlot(slot, presets[String(slot)]);
  }

  async function savePatch() {
    await queue; // what was asked before is in the saved patch
    const answer = await fetch('/api/patch');
    if (!answer.ok) { log(`the patch could not be saved (${answer.status})`, 'error'); return; }
    const url = URL.createObjectURL(new Blob([await answer.text()], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'pitchstaff-patch.json';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  async function loadPatch(file) {
    // in turn with every other request, so that none made before lands after
    const data = await send('/api/patch', await file.text(), null, true);
    if (!data) return;
    log(`loaded ${file.name}`, 'sent');
    await loadState();
    redraw();
  }

  // ---- outlets: number boxes, MIDI output, sound -------------------------

  const midi = { access: null, input: null, output: null };

  // The velocity comes first, then the pitch: a pair is complete at the pitch.
  function onOutlet(outlet, value, line) {
    log(line);
    if (outlet === 1) {
      state.velocityOut = value;
      $('out-velocity').value = value;
      return;
    }
    state.pitchOut = value;
    $('out-pitch').value = value;
    noteOut(value, state.velocityOut);
  }

  function noteOut(pitch, velocity) {
    if (midi.output && pitch >= 0 && pitch <= 127 && velocity >= 0 && velocity <= 127)
      midi.output.send(velocity > 0 ? [0x90, pitch, velocity] : [0x80, pitch, 0]);
    if (synth.context) synth.play(synth.context, synth.context.destination, pitch, velocity);
  }

  // A small synth: two detuned partials through a decaying envelope, so
  // that a note left on (a monophonic box sends no note-off) dies away.
  const synth = {
    context: null,
    voices: new Map(),
    voice(context, destination, pitch, velocity, when) {
      const frequency = 440 * Math.pow(2, (pitch - 69) / 12);
      const peak = 0.25 * Math.min(1, velocity / 127);
      const gain = context.createGain();
      gain.gain.setValueAtTime(0, when);
      gain.gain.linearRampToValueAtTime(peak, when + 0.005);
      gain.gain.exponentialRampToValueAtTime(Math.max(peak * 0.4, 1e-4), when + 0.3);
      gain.gain.exponentialRampToValueAtTime(1e-4, when + 2.5);
      gain.connect(destination);
      const partials = [['triangle', 1, 1], ['sine', 2, 0.3]].map(([type, ratio, level]) => {
        const osc = context.createOscillator();
        osc.type = type;
        osc.frequency.setValueAtTime(frequency * ratio, when);
        const mix = context.createGain();
        mix.gain.value = level;
        osc.connect(mix).connect(gain);
        osc.start(when);
        osc.stop(when + 2.6);
        return osc;
      });
      return {
        // from wherever the envelope is at that moment, down in about 0.1 s
        release(at) {
          gain.gain.cancelAndHoldAtTime(at);
          gain.gain.setTargetAtTime(0, at, 0.03);
          for (const osc of partials) { try { osc.stop(at + 0.15); } catch (e) { /* stopped */ } }
        },
      };
    },
    play(context, destination, pitch, velocity) {
      const now = context.currentTime;
      const held = this.voices.get(pitch);
      if (held) { held.release(now); this.voices.delete(pitch); }
      if (velocity > 0) this.voices.set(pitch, this.voice(context, destination, pitch, velocity, now));
    },
  };

  // One note through the synth rendered offline: the peak and RMS level
  // (how the tests hear it, since a test machine has no speakers).
  async function renderNoteOffline(pitch, velocity, seconds = 1) {
    const rate = 22050;
    const context = new OfflineAudioContext(1, Math.round(rate * seconds), rate);
    const v = synth.voice(context, context.destination, pitch, velocity, 0);
    v.release(seconds * 0.6);
    const buffer = await context.startRendering();
    const samples = buffer.getChannelData(0);
    let peak = 0, sum = 0;
    for (const s of samples) { peak = Math.max(peak, Math.abs(s)); sum += s * s; }
    return { peak, rms: Math.sqrt(sum / samples.length) };
  }

  function setUpSound() {
    $('sound').addEventListener('change', async (event) => {
      if (event.target.checked) {
        synth.context = synth.context || new AudioContext();
        await synth.context.resume();
      } else if (synth.context) {
        await synth.context.suspend();
        synth.voices.clear();
        synth.context = null;
      }
    });
  }

  // ---- MIDI in and out --------------------------------------------------

  // A note-on or note-off becomes `list pitch velocity` at the left inlet,
  // as a MIDI input object feeding the box would send it.
  function onMidiMessage(event) {
    const [status, pitch, velocity] = event.data;
    const kind = status & 0xf0;
    if (kind === 0x90) sendMessage(0, `list ${pitch} ${velocity}`);
    else if (kind === 0x80) sendMessage(0, `list ${pitch} 0`);
  }

  function fillPorts(select, ports, chosen) {
    const keep = chosen ? chosen.id : select.value;
    select.replaceChildren(new Option('none', ''));
    for (const port of ports.values()) select.appendChild(new Option(port.name || port.id, port.id));
    select.value = [...ports.keys()].includes(keep) ? keep : '';
    select.disabled = false;
  }

  function chooseInput(id) {
    if (midi.input) midi.input.onmidimessage = null;
    midi.input = id ? midi.access.inputs.get(id) || null : null;
    if (midi.input) midi.input.onmidimessage = onMidiMessage;
  }

  function chooseOutput(id) {
    midi.output = id ? midi.access.outputs.get(id) || null : null;
  }

  async function setUpMidi() {
    if (!navigator.requestMIDIAccess) return;
    try {
      midi.access = await navigator.requestMIDIAccess();
    } catch (e) {
      $('midi-status').textContent = `Web MIDI was refused: ${e.message || e}`;
      return;
    }
    const refresh = () => {
      fillPorts($('midi-input'), midi.access.inputs, midi.input);
      fillPorts($('midi-output'), midi.access.outputs, midi.output);
      $('midi-status').textContent =
        `${midi.access.inputs.size} MIDI input(s), ${midi.access.outputs.size} output(s).`;
    };
    refresh();
    midi.access.onstatechange = refresh;
    $('midi-input').addEventListener('change', (e) => chooseInput(e.target.value));
    $('midi-output').addEventListener('change', (e) => chooseOutput(e.target.value));
  }

  // ---- events from plexo ------------------------------------------------

  function listen(after) {
    const source = new EventSource(`/api/events?after=${after}`);
    source.onopen = () => { $('connection').textContent = 'live'; $('connection').className = 'connection live'; };
    source.onerror = () => { $('connection').textContent = 'reconnecting'; $('connection').className = 'connection lost'; };
    source.onmessage = (message) => {
      const id = Number(message.lastEventId);
      if (id && id <= state.lastEvent) return;
      if (id) state.lastEvent = id;
      const event = JSON.parse(message.data);
      if (event.kind === 'out') onOutlet(event.outlet, event.value, event.line);
      else if (event.kind === 'error') log(event.line, 'error');
      else if (event.kind === 'redraw') redraw();
      else if (event.kind === 'patch') loadState();
    };
  }

  // ---- start --------------------------------------------------------------

  async function start() {
    buildPresets();
    setUpMouse();
    setUpResize();
    setUpSound();
    $('message-form').addEventListener('submit', (event) => {
      event.preventDefault();
      const line = $('message').value;
      if (!line.trim()) return;
      log(`> ${line}`, 'sent');
      sendMessage(0, line);
    });
    $('velocity').addEventListener('change', (event) => sendMessage(1, String(Math.trunc(Number(event.target.value) || 0))));
    $('zoom').addEventListener('change', (event) => { state.zoom = Number(event.target.value); fitPicture(); });
    $('clear-log').addEventListener('click', () => $('log').replaceChildren());
    $('save-patch').addEventListener('click', savePatch);
    $('load-patch').addEventListener('change', (event) => {
      const file = event.target.files[0];
      event.target.value = '';
      if (file) loadPatch(file);
    });
    const data = await loadState();
    state.lastEvent = data ? data.event : 0;
    listen(state.lastEvent);
    await redraw();
    await setUpMidi();
    document.body.dataset.ready = 'yes';
  }

  start();
  return { state, renderNoteOffline, redraw, midi, synth };
})();

window.pitchstaffPage = page;
