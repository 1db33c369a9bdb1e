// The page as a player's instrument and as a shared view of one box: pages
// that follow each other, many tabs, a restarted server, the keyboards, the
// panic button, MIDI channels, focus and keys on the staff, remembered
// choices, and no serious accessibility fault in its states (axe-core).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import * as support from './support.mjs';

const { boxGeometry, logLines, fakeMidi, screenPoint, send, shot, state, waitForLog } = support;

const require = createRequire(import.meta.url);

const pages = support.pagesFixture();
const { open } = pages;
let server;

describe('pages that follow the box', () => {
  test('two pages show every change either makes, and the message field’s too', async () => {
    server = await pages.serve();
    const a = await open();
    const b = await open();
    // the message field of one, the inspector of the other
    await send(a.page, 'mode 1');
    await b.page.waitForFunction(() => document.querySelector('[data-attribute="mode"] select').value === '1');
    await a.page.waitForFunction(() => document.querySelector('[data-attribute="mode"] select').value === '1');
    const sentColour = b.page.waitForRequest((r) => r.url().endsWith('/api/attribute'));
    await b.page.locator('[data-attribute="fgcolor"] input[type=color]').fill('#ff0000');
    assert.deepEqual((await sentColour).postDataJSON(), { name: 'fgcolor', values: [1, 0, 0], at: 0 });
    await a.page.waitForFunction(
      () => document.querySelector('[data-attribute="fgcolor"] input[type=color]').value === '#ff0000',
    );
    // a page's alpha sends only the alpha, and its colour only the colour,
    // so that a page that has not yet heard of a change sends none of it back
    const sentAlpha = a.page.waitForRequest((r) => r.url().endsWith('/api/attribute'));
    await a.page.fill('[data-attribute="fgcolor"] input[type=number]', '0.5');
    await a.page.press('[data-attribute="fgcolor"] input[type=number]', 'Enter');
    assert.deepEqual((await sentAlpha).postDataJSON(), { name: 'fgcolor', values: [0.5], at: 3 });
    await b.page.waitForFunction(
      () => document.querySelector('[data-attribute="fgcolor"] input[type=number]').value === '0.5',
    );
    const fg = (await state(a.page)).attributes.find((x) => x.name === 'fgcolor').values;
    assert.deepEqual(fg, [1, 0, 0, 0.5]);
    await a.page.locator('[data-attribute="clefs"] input[type=checkbox]').uncheck();
    await b.page.waitForFunction(() => !document.querySelector('[data-attribute="clefs"] input').checked);
    // the stored value and a stored slot
    await send(b.page, 'chord 60 100 64 100');
    await a.page.waitForFunction(() => document.getElementById('stored-value').value === '60 100 64 100');
    await a.page.click('#presets [data-slot="4"] .store');
    await b.page.waitForFunction(() => document.querySelector('#presets [data-slot="4"] output').value !== '');
    assert.equal(await b.page.isEnabled('#presets [data-slot="4"] .recall'), true);
    // a recall in one page, and a patch loaded in it, reach the other
    await send(b.page, 'clear');
    await a.page.waitForFunction(() => document.getElementById('stored-value').value !== '60 100 64 100');
    await a.page.click('#presets [data-slot="4"] .recall');
    await b.page.waitForFunction(() => document.getElementById('stored-value').value === '60 100 64 100');
    const patch = JSON.parse(await a.page.evaluate(async () => (await fetch('/api/patch')).text()));
    Object.assign(patch.boxes[0].attributes, { mode: [0], fgcolor: [0, 0, 1, 1], clefs: [1] });
    const file = path.join(os.tmpdir(), `pages-followed-${process.pid}.json`);
    fs.writeFileSync(file, JSON.stringify(patch));
    await a.page.setInputFiles('#load-patch', file);
    fs.rmSync(file);
    await b.page.waitForFunction(
      () =>
        document.querySelector('[data-attribute="mode"] select').value === '0' &&
        document.querySelector('[data-attribute="fgcolor"] input[type=color]').value === '#0000ff' &&
        document.querySelector('[data-attribute="clefs"] input').checked &&
        document.querySelector('#presets [data-slot="4"] output').value === '',
    );
    await shot(b.page, 'page-followed');
  });

  test('twelve tabs of one browser stay live and answer', async () => {
    server = await pages.serve();
    const first = await open();
    const tabs = [first];
    for (let i = 1; i < 12; i += 1) tabs.push(await open({ context: first.context }));
    const last = tabs[11].page;
    const start = await Promise.all(tabs.map((t) => logLines(t.page).then((l) => l.length)));
    await send(last, '62');
    await Promise.all(tabs.map((t, i) => waitForLog(t.page, ['out 1 64', 'out 0 62'], start[i])));
    // a new tab still loads, and the first still sends
    const thirteenth = await open({ context: first.context });
    await send(first.page, '64');
    await waitForLog(thirteenth.page, ['out 0 64']);
  });

  test('a server started again on the same port is noticed and its patch shown', async () => {
    server = await pages.serve();
    const port = Number(new URL(server.url).port);
    const { page } = await open();
    await send(page, 'mode 1');
    await page.waitForFunction(() => document.querySelector('[data-attribute="mode"] select').value === '1');
    assert.equal(await server.stop(), 0);
    await page.waitForFunction(() => document.getElementById('connection').textContent !== 'live');
    server = await pages.serve(undefined, { port });
    await page.waitForFunction(() => document.getElementById('connection').textContent === 'live', null, {
      timeout: 15000,
    });
    // the new run's box is monophonic again, and its events arrive
    await page.waitForFunction(() => document.querySelector('[data-attribute="mode"] select').value === '0');
    const before = (await logLines(page)).length;
    await send(page, '65');
    await waitForLog(page, ['out 1 64', 'out 0 65'], before);
  });

  test('a size beyond the limits is refused from the message field', async () => {
    server = await pages.serve();
    const { page } = await open();
    for (const line of ['patching_rect 0 0 100000 100000', 'patching_rect 0 0 75 0', 'patching_rect 0 0 75 nan']) {
      const errors = await page.locator('#log .error').count();
      await send(page, line);
      await page.waitForFunction((n) => document.querySelectorAll('#log .error').length === n + 1, errors);
      assert.match(await page.textContent('#log .error:last-child'), /refused \(400\): patching_rect takes/);
    }
    assert.deepEqual((await state(page)).size, [75, 198]);
    // a size within them is taken and the picture follows
    await send(page, 'patching_rect 0 0 90 264');
    await page.waitForFunction(() => document.querySelector('#box svg').getAttribute('viewBox') === '0 0 90 264');
  });
});

describe('playing the box', () => {
  test('the computer keyboard plays notes and shifts octaves; the keys on screen play and light up', async () => {
    server = await pages.serve();
    const { page } = await open();
    let start = (await logLines(page)).length;
    await page.keyboard.down('a');
    await waitForLog(page, ['out 1 64', 'out 0 60'], start);
    await page.waitForFunction(() => document.querySelector('#piano [data-pitch="60"]').classList.contains('sounding'));
    await page.keyboard.up('a');
    await waitForLog(page, ['out 1 0', 'out 0 60'], start + 2);
    // the note names beside the pitches, in the log and the outlets
    const names = await page.$$eval('#log > div .name', (ds) => ds.map((d) => d.textContent.trim()));
    assert.deepEqual(names.slice(-2), ['C4', 'C4']);
    assert.equal((await page.textContent('#out-0-name')).trim(), 'C4');
    await page.keyboard.press('x');
    await page.waitForFunction(() => document.getElementById('octave').textContent === 'C5');
    start = (await logLines(page)).length;
    await page.keyboard.press('w');
    await waitForLog(page, ['out 0 73', 'out 0 73'], start);
    // on screen, by pointer
    start = (await logLines(page)).length;
    await page.click('#piano [data-pitch="74"]');
    await waitForLog(page, ['out 1 64', 'out 0 74', 'out 1 0', 'out 0 74'], start);
    await shot(page, 'page-piano');
  });

  test('the staff takes focus; Up, Down and Space send notes; the velocity box holds 0 to 127', async () => {
    server = await pages.serve();
    const { page } = await open();
    const p = screenPoint(await boxGeometry(page), 40, 99);
    let start = (await logLines(page)).length;
    await page.mouse.click(p.x, p.y);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'box');
    // Up steps from the note the box sent last: the press's, once it is in
    await waitForLog(page, ['out 0 61'], start);
    start = (await logLines(page)).length;
    await page.keyboard.press('ArrowUp');
    await waitForLog(page, ['out 0 62'], start);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await waitForLog(page, ['out 0 62', 'out 0 61', 'out 0 60'], start);
    start = (await logLines(page)).length;
    await page.keyboard.press(' ');
    await waitForLog(page, ['out 1 64', 'out 0 60'], start);
    // Space on the staff recalls no preset
    assert.equal(await page.isEnabled('#presets [data-slot="1"] .recall'), false);
    // and the staff keeps only its own keys: the others play
    start = (await logLines(page)).length;
    await page.keyboard.press('d');
    await waitForLog(page, ['out 0 64', 'out 0 64'], start);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'box');
    for (const [typed, held] of [
      ['300', '127'],
      ['-5', '0'],
      ['', '64'],
    ]) {
      await page.fill('#velocity', typed);
      await page.press('#velocity', 'Tab');
      await page.waitForFunction((v) => document.getElementById('velocity').value === v, held);
      start = (await logLines(page)).length;
      await send(page, 'bang');
      await waitForLog(page, [`out 1 ${held}`], start);
    }
  });

  test('the message field remembers what was sent', async () => {
    server = await pages.serve();
    const { page } = await open();
    await send(page, '60');
    await send(page, 'C#4 100');
    await page.fill('#message', 'draft');
    await page.press('#message', 'ArrowUp');
    assert.equal(await page.inputValue('#message'), 'C#4 100');
    await page.press('#message', 'ArrowUp');
    assert.equal(await page.inputValue('#message'), '60');
    await page.press('#message', 'ArrowDown');
    await page.press('#message', 'ArrowDown');
    assert.equal(await page.inputValue('#message'), 'draft');
  });
});

describe('MIDI channels, panic and remembered choices', () => {
  test('channels in and out, a panic that ends every held note, and choices kept for the next visit', async () => {
    server = await pages.serve();
    const { page } = await open({ initScript: fakeMidi });
    await page.waitForFunction(() => document.querySelectorAll('#midi-input option').length === 2);
    await page.selectOption('#midi-input', 'in-1');
    await page.selectOption('#midi-output', 'out-1');
    await page.selectOption('#midi-in-channel', '2');
    await page.selectOption('#midi-out-channel', '3');
    let start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0x90, 67, 100])); // channel 1: not heard
    await page.evaluate(() => window.__midi.play([0x91, 65, 90])); // channel 2
    await waitForLog(page, ['out 1 90', 'out 0 65'], start);
    assert.equal((await logLines(page)).slice(start).includes('out 0 67'), false);
    await page.waitForFunction(() => window.__midi.output.sent.length === 1);
    assert.deepEqual(await page.evaluate(() => window.__midi.output.sent[0]), [0x92, 65, 90]);
    // two notes held (a polyphonic box sends no note-off until asked)
    await send(page, 'mode 1');
    await send(page, 'chord 60 100 64 100');
    await page.waitForFunction(() => window.__midi.output.sent.length >= 3);
    await page.click('#panic');
    await page.waitForFunction(() => window.__midi.output.sent.filter((m) => (m[0] & 0xf0) === 0x80).length >= 2);
    const offs = await page.evaluate(() => window.__midi.output.sent.filter((m) => (m[0] & 0xf0) === 0x80));
    assert.deepEqual(offs.map((m) => m[1]).sort(), [60, 64, 65]);
    assert.ok(offs.every((m) => m[0] === 0x82));
    // kept for the next visit
    await page.check('#sound');
    await page.reload();
    await page.waitForSelector('body[data-ready="yes"]');
    await page.waitForFunction(() => document.querySelectorAll('#midi-input option').length === 2);
    assert.equal(await page.inputValue('#midi-input'), 'in-1');
    assert.equal(await page.inputValue('#midi-output'), 'out-1');
    assert.equal(await page.inputValue('#midi-in-channel'), '2');
    assert.equal(await page.inputValue('#midi-out-channel'), '3');
    assert.equal(await page.isChecked('#sound'), true);
    start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0x91, 62, 80]));
    await waitForLog(page, ['out 0 62'], start);
  });
});

describe('accessibility', () => {
  const axeSource = require.resolve('axe-core/axe.min.js');

  async function seriousViolations(page) {
    await page.addScriptTag({ path: axeSource });
    const result = await page.evaluate(async () => window.axe.run(document));
    return result.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }

  for (const scheme of ['light', 'dark']) {
    test(`no serious or critical violation, monophonic and polyphonic with a chord (${scheme})`, async () => {
      server = await pages.serve();
      // axe is put into the page by the test, which the page's own policy would refuse
      const { page } = await open({ contextOptions: { bypassCSP: true, colorScheme: scheme } });
      assert.deepEqual(await seriousViolations(page), [], 'monophonic');
      await send(page, 'mode 1');
      await send(page, 'chord 60 100 64 100 67 100');
      await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 3);
      assert.deepEqual(await seriousViolations(page), [], 'polyphonic with a chord');
      await shot(page, `page-${scheme}`);
    });
  }

  test('everything can be reached with Tab, the staff and "Load patch" among it', async () => {
    server = await pages.serve();
    const { page } = await open();
    const reached = new Set();
    for (let i = 0; i < 120; i += 1) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
    }
    for (const id of ['message', 'velocity', 'box', 'panic', 'save-patch', 'load-patch-button', 'midi-out-channel'])
      assert.ok(reached.has(id), `${id} is reached`);
  });
});
