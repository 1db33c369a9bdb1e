// The page as an instrument: the computer keyboard plays whatever was last
// clicked, the keys light only what sounds, nothing is left sounding on
// MIDI out after a load, a restart or a closed tab, the synth starts a key's
// note before the box answers, the sustain pedal by key and by MIDI, one
// velocity for every tab, a phone's width, and a link from another site.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import * as support from './support.mjs';

const { boxGeometry, fakeMidi, logLines, screenPoint, send, shot, waitForLog } = support;

const pages = support.pagesFixture();
const { open } = pages;
let server;

// MIDI out chosen; what it was sent, kept across reloads of the tab.
async function withMidiOut(page) {
  await page.waitForFunction(() => document.querySelectorAll('#midi-output option').length === 2);
  await page.selectOption('#midi-input', 'in-1');
  await page.selectOption('#midi-output', 'out-1');
}
const midiSent = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('test-midi-sent') || '[]'));

// The pitches MIDI out has sounding: each note-on not yet ended.
function soundingOnMidi(sent) {
  const on = new Set();
  for (const [status, pitch, velocity] of sent) {
    const kind = status & 0xf0;
    if (kind === 0x90 && velocity > 0) on.add(pitch);
    else if (kind === 0x80 || kind === 0x90) on.delete(pitch);
    else if (kind === 0xb0 && pitch === 123) on.clear();
  }
  return [...on].sort((a, b) => a - b);
}

const lit = (page) =>
  page.$$eval('#piano .key.sounding', (keys) => keys.map((k) => Number(k.dataset.pitch)).sort((a, b) => a - b));

describe('the keyboard always plays', () => {
  // (after a press on the staff: player.test.mjs, with the staff's own keys)
  test('after a click on each switch and on the mode menu a key plays; a text field keeps its keys', async () => {
    server = await pages.serve();
    const { page } = await open();
    let start;
    const switches = await page.$$eval('#inspector [data-style="onoff"]', (rows) =>
      rows.map((r) => r.dataset.attribute),
    );
    assert.ok(switches.length >= 4, switches.join(' '));
    for (const name of [...switches, 'mode']) {
      const control = `#inspector [data-attribute="${name}"] ${name === 'mode' ? 'select' : 'input'}`;
      if (name === 'mode') await page.selectOption(control, '0');
      else await page.click(control);
      start = (await logLines(page)).length;
      await page.keyboard.down('g');
      await waitForLog(page, ['out 0 67'], start);
      await page.keyboard.up('g');
      await waitForLog(page, ['out 0 67', 'out 0 67'], start);
    }
    // a text field keeps its keys
    await page.click('#message');
    start = (await logLines(page)).length;
    await page.keyboard.type('ag');
    assert.equal(await page.inputValue('#message'), 'ag');
    await page.waitForTimeout(100);
    assert.deepEqual((await logLines(page)).slice(start), []);
  });
});

describe('no stuck notes', () => {
  test('a monophonic box lights and sounds its last note only, unless it ends its notes', async () => {
    server = await pages.serve();
    const { page } = await open({ initScript: fakeMidi });
    await withMidiOut(page);
    const g = await boxGeometry(page);
    // a drag across eight notes, as a finger would
    const from = screenPoint(g, 40, 99);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let y = 99; y >= 75; y -= 3) {
      const p = screenPoint(g, 40, y);
      await page.mouse.move(p.x, p.y);
    }
    await page.mouse.up();
    await page.waitForTimeout(300);
    const sent = await midiSent(page);
    assert.ok(sent.filter(([s, , v]) => (s & 0xf0) === 0x90 && v > 0).length >= 4, JSON.stringify(sent));
    assert.equal(soundingOnMidi(sent).length, 1, JSON.stringify(sent));
    assert.deepEqual(await lit(page), soundingOnMidi(sent));
    // a chord in polyphonic mode keeps every note
    await page.click('#panic');
    await send(page, 'mode 1');
    await send(page, 'chord 60 100 64 100 67 100');
    await page.waitForFunction(() => document.querySelectorAll('#piano .key.sounding').length === 3);
    assert.deepEqual(soundingOnMidi(await midiSent(page)), [60, 64, 67]);
    // and one that loses its notes down to one keeps that one sounding
    await send(page, 'list 67 0');
    await send(page, 'list 64 0');
    await page.waitForFunction(() => document.getElementById('stored-value').value === '60 100');
    await page.waitForTimeout(200);
    assert.deepEqual(await lit(page), [60]);
    assert.deepEqual(soundingOnMidi(await midiSent(page)), [60]);
    // and with noteoffs on, a monophonic box ends each note itself
    await send(page, 'flush');
    await send(page, 'mode 0');
    await send(page, 'noteoffs 1');
    // out of the message field, whose keys are its own
    await page.evaluate(() => document.activeElement.blur());
    for (const key of ['a', 's', 'd']) await page.keyboard.down(key);
    await page.waitForFunction(() => document.getElementById('stored-value').value.startsWith('64'));
    await page.waitForTimeout(200);
    assert.deepEqual(await lit(page), [64]);
    assert.deepEqual(soundingOnMidi(await midiSent(page)), [64]);
    for (const key of ['a', 's', 'd']) await page.keyboard.up(key);
  });

  test('a patch loaded, plexo started again, a tab closed and the panic end every note on MIDI out', async () => {
    server = await pages.serve();
    const port = Number(new URL(server.url).port);
    const { page } = await open({ initScript: fakeMidi });
    await withMidiOut(page);
    const chord = async (line, pitches) => {
      await send(page, 'mode 1');
      await send(page, line);
      await page.waitForFunction((n) => document.querySelectorAll('#piano .key.sounding').length === n, pitches.length);
      assert.deepEqual(soundingOnMidi(await midiSent(page)), pitches);
    };
    const silent = async (what) => {
      await page.waitForFunction(() => document.querySelectorAll('#piano .key.sounding').length === 0);
      assert.deepEqual(soundingOnMidi(await midiSent(page)), [], what);
    };
    // a load: the box that sent them is gone
    await chord('chord 60 100 64 100', [60, 64]);
    const patch = path.join(os.tmpdir(), `instrument-${process.pid}.json`);
    fs.writeFileSync(patch, await page.evaluate(async () => (await fetch('/api/patch')).text()));
    await page.setInputFiles('#load-patch', patch);
    await silent('after a load');
    fs.rmSync(patch);
    // a restart
    await chord('chord 62 100 65 100', [62, 65]);
    assert.equal(await server.stop(), 0);
    server = await pages.serve(undefined, { port });
    await page.waitForFunction(() => document.getElementById('connection').textContent === 'live', null, {
      timeout: 15000,
    });
    await silent('after a restart');
    // the panic: note-offs and All Notes Off
    await chord('chord 61 100 66 100', [61, 66]);
    await page.click('#panic');
    await silent('after the panic');
    const last = (await midiSent(page)).slice(-1)[0];
    assert.deepEqual(last, [0xb0, 123, 0]);
    // a tab closed (or reloaded) ends what it sent
    await chord('chord 63 100 68 100', [63, 68]);
    await page.reload();
    await page.waitForSelector('body[data-ready="yes"]');
    assert.deepEqual(soundingOnMidi(await midiSent(page)), [], 'after the tab went');
  });
});

describe('a player’s instrument', () => {
  test('the synth starts a key’s note before the box answers, and the outlet shows when it does', async () => {
    server = await pages.serve();
    const { page } = await open();
    await page.check('#sound');
    await page.waitForFunction(() => document.getElementById('sound').checked);
    // the box's answer held back: the note sounds all the same
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route('**/api/message', async (route) => {
      await held;
      await route.continue();
    });
    const start = (await logLines(page)).length;
    await page.keyboard.down('a');
    await page.waitForFunction(() => document.getElementById('sound').dataset.voices === '1');
    assert.deepEqual((await logLines(page)).slice(start), [], 'nothing from the box yet');
    release();
    await waitForLog(page, ['out 1 64', 'out 0 60'], start);
    assert.equal(await page.evaluate(() => document.getElementById('sound').dataset.voices), '1', 'not started twice');
    await page.keyboard.up('a');
    await waitForLog(page, ['out 1 0', 'out 0 60'], start + 2);
    await page.waitForFunction(() => document.getElementById('sound').dataset.voices === '0');
  });

  test('the sustain pedal, by Space and by MIDI controller 64, holds released notes until it rises', async () => {
    server = await pages.serve();
    const { page } = await open({ initScript: fakeMidi });
    await withMidiOut(page);
    let start = (await logLines(page)).length;
    await page.keyboard.down('Space');
    await page.keyboard.down('a');
    await waitForLog(page, ['out 0 60'], start);
    await page.keyboard.up('a');
    await page.waitForTimeout(150);
    assert.deepEqual((await logLines(page)).slice(start), ['out 1 64', 'out 0 60'], 'no note-off under the pedal');
    assert.deepEqual(await lit(page), [60]);
    await page.keyboard.up('Space');
    await waitForLog(page, ['out 1 0', 'out 0 60'], start + 2);
    await page.waitForFunction(() => document.querySelectorAll('#piano .key.sounding').length === 0);
    // from the MIDI input
    start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0xb0, 64, 127]));
    await page.evaluate(() => window.__midi.play([0x90, 62, 90]));
    await page.evaluate(() => window.__midi.play([0x80, 62, 0]));
    await waitForLog(page, ['out 1 90', 'out 0 62'], start);
    await page.waitForTimeout(150);
    assert.equal((await logLines(page)).slice(start).length, 2, 'no note-off under the pedal');
    await page.evaluate(() => window.__midi.play([0xb0, 64, 0]));
    await waitForLog(page, ['out 1 0', 'out 0 62'], start + 2);
    // a note released under the pedal and then a patch loaded: the pedal's
    // rise sends the new box nothing
    start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0xb0, 64, 127]));
    await page.evaluate(() => window.__midi.play([0x90, 65, 90]));
    await page.evaluate(() => window.__midi.play([0x80, 65, 0]));
    await waitForLog(page, ['out 1 90', 'out 0 65'], start);
    const patch = path.join(os.tmpdir(), `sustain-${process.pid}.json`);
    fs.writeFileSync(patch, await page.evaluate(async () => (await fetch('/api/patch')).text()));
    await page.setInputFiles('#load-patch', patch);
    await page.waitForFunction(() => document.querySelectorAll('#piano .key.sounding').length === 0);
    await page.waitForFunction(
      (name) => document.getElementById('log').textContent.includes(`loaded ${name}`),
      path.basename(patch),
    );
    fs.rmSync(patch);
    start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0xb0, 64, 0]));
    await page.waitForTimeout(200);
    assert.deepEqual(
      (await logLines(page)).slice(start).filter((l) => l.startsWith('out ')),
      [],
    );
  });

  test('the velocity is one for every tab, as the box holds it', async () => {
    server = await pages.serve();
    const a = await open();
    const b = await open({ context: a.context });
    await a.page.fill('#velocity', '100');
    await a.page.press('#velocity', 'Tab');
    await b.page.waitForFunction(() => document.getElementById('velocity').value === '100');
    const start = (await logLines(b.page)).length;
    await b.page.keyboard.press('a');
    await waitForLog(b.page, ['out 1 100', 'out 0 60'], start);
    // a tab opened later reads it from the state
    const c = await open({ context: a.context });
    assert.equal(await c.page.inputValue('#velocity'), '100');
  });

  test('at 375 px the page needs no sideways scrolling, and hovering moves nothing', async () => {
    server = await pages.serve();
    const { page } = await open({ contextOptions: { viewport: { width: 375, height: 812 }, hasTouch: true } });
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      lastKey: Math.max(...[...document.querySelectorAll('#piano .key')].map((k) => k.getBoundingClientRect().right)),
    }));
    assert.ok(widths.page <= 375, `the page is ${widths.page} px wide`);
    assert.ok(widths.lastKey <= 375, `the last key ends at ${widths.lastKey} px`);
    await shot(page, 'page-375');
    const layout = () =>
      page.evaluate(() =>
        ['zoom', 'box-frame', 'outlets', 'piano'].map((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return [id, Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)].join(' ');
        }),
      );
    const before = await layout();
    const p = screenPoint(await boxGeometry(page), 40, 99);
    await page.mouse.move(p.x, p.y);
    await page.waitForFunction(() => document.getElementById('pick').value.startsWith('a press here'));
    assert.deepEqual(await layout(), before);
  });
});

describe('what the class declares', () => {
  // a class with a numeric attribute of a declared range (pitchstaff has
  // none): the state as such a class's would read, the rest the box's own
  const rangedClass = () => {
    const real = window.fetch;
    window.fetch = async (...args) => {
      const answer = await real(...args);
      if (!String(args[0]).endsWith('/api/state')) return answer;
      const data = await answer.json();
      data.attributes.push({ name: 'spread', label: 'Spread', category: 'Value', style: '', type: 'long', size: 1 });
      Object.assign(data.attributes.at(-1), { enum: [], min: [1], max: [12], values: [3] });
      return new Response(JSON.stringify(data), { headers: { 'Content-Type': 'application/json' } });
    };
  };

  test('a number within a declared range is a number field held to it, and the box its size', async () => {
    server = await pages.serve();
    const { page } = await open({ initScript: rangedClass });
    const field = await page.$eval('[data-attribute="spread"] input', (f) => [f.type, f.min, f.max, f.step, f.value]);
    assert.deepEqual(field, ['number', '1', '12', '1', '3']);
    // the size the page first lays out is the state's, not a number of its own
    const size = await page.evaluate(async () => (await (await fetch('/api/state')).json()).size);
    const shown = await page.$eval('#box svg', (svg) => [svg.getAttribute('width'), svg.getAttribute('height')]);
    assert.deepEqual(
      shown.map(Number),
      size.map((side) => side * 2),
    );
  });
});

describe('a link from another site', () => {
  test('opens the page, and again on a reload; the API stays closed to that site', async () => {
    server = await pages.serve();
    const link = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(`<!DOCTYPE html><a id="go" href="${server.url}">the patch page</a>`);
    });
    await new Promise((resolve) => link.listen(0, 'localhost', resolve));
    try {
      const context = await pages.context();
      const page = await context.newPage();
      const other = `http://localhost:${link.address().port}/`;
      await page.goto(other);
      // the API from that site: refused (the browser sees no answer it may read)
      const asked = await page.evaluate(
        (url) =>
          fetch(`${url}api/state`)
            .then((r) => r.status)
            .catch(() => 'refused'),
        server.url,
      );
      assert.equal(asked, 'refused');
      await page.click('#go');
      await page.waitForSelector('body[data-ready="yes"]');
      await page.waitForSelector('#box svg');
      await page.reload();
      await page.waitForSelector('body[data-ready="yes"]');
      const start = (await logLines(page)).length;
      await send(page, '61');
      await waitForLog(page, ['out 1 64', 'out 0 61'], start);
    } finally {
      link.close();
    }
  });
});
