// The patch page end to end: plexo serve, Debian's chromium, the pointer and
// the keyboard of a patcher. Each test has its own server and page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, describe, test } from 'node:test';

import {
  boxGeometry,
  glyphs,
  logLines,
  fakeMidi,
  openPage,
  screenPoint,
  send,
  shot,
  startServer,
  sharedBrowser,
  state as readState,
  waitForLog,
} from './support.mjs';

const held = sharedBrowser();
let server;
let opened;

async function begin(options = {}) {
  server = await startServer(options.script);
  opened = await openPage(held.browser, server, options);
  return opened.page;
}

afterEach(async () => {
  const problems = opened?.problems ?? [];
  await opened?.context.close();
  const ran = server;
  const status = await server?.stop();
  opened = null;
  server = null;
  assert.deepEqual(problems, [], 'the page raised no errors and fetched nothing from elsewhere');
  if (ran) assert.equal(status, 0, 'plexo serve ends cleanly on SIGTERM');
});

const outlets = (page) =>
  page.evaluate(() => [Number(document.getElementById('out-0').value), Number(document.getElementById('out-1').value)]);

async function pressAt(page, y, x = 40) {
  const p = screenPoint(await boxGeometry(page), x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.up();
}

async function chooseMode(page, index) {
  await page.selectOption('[data-attribute="mode"] select', String(index));
  await page.waitForFunction(async (want) => {
    const state = await (await fetch('/api/state')).json();
    return state.attributes.find((a) => a.name === 'mode').values[0] === want;
  }, index);
}

const countGlyphs = async (page, kind) => (await glyphs(page)).filter((g) => g.kind === kind).length;

describe('the patch page', () => {
  test('shows the box the object painted and an inspector from the class', async () => {
    const page = await begin();
    const kinds = (await glyphs(page)).map((g) => g.kind).sort();
    assert.deepEqual(
      kinds,
      ['pitchstaff-fclef', 'pitchstaff-gclef', 'pitchstaff-notehead'],
      'both clefs and the note head of C4',
    );
    // scaled up for the screen: twice the box's 75 x 198 units
    const g = await boxGeometry(page);
    assert.deepEqual([g.width, g.height, g.boxWidth, g.boxHeight], [150, 396, 75, 198]);
    // every attribute the class labels is in the inspector, drawn by its
    // style, so an attribute added later shows without a page change
    const state = await readState(page);
    for (const attr of state.attributes) {
      const row = page.locator(`[data-attribute="${attr.name}"]`);
      assert.equal(await row.locator('span').first().textContent(), attr.label);
      const want = { onoff: 'input[type=checkbox]', enumindex: 'select', rgba: 'input[type=color]' }[attr.style];
      if (want) assert.equal(await row.locator(want).count(), 1, `${attr.name} is shown as ${want}`);
    }
    const legends = await page.$$eval('#inspector legend', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(legends, ['Value', 'Color', 'Appearance', 'Behavior']);
    assert.deepEqual(
      await page.$$eval('#inspector [data-attribute="mode"] option', (os) => os.map((o) => o.textContent)),
      ['Monophonic', 'Polyphonic'],
    );
    await shot(page, 'page-loaded');
  });

  test('a press at the middle-C height sends 64 and then 61; a drag follows the pointer', async () => {
    const page = await begin();
    const start = (await logLines(page)).length;
    const g = await boxGeometry(page);
    const p = screenPoint(g, 40, 99);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await waitForLog(page, ['out 1 64', 'out 0 61'], start);
    assert.deepEqual(await outlets(page), [61, 64]);
    // up the staff to E4 with the button held
    const q = screenPoint(g, 40, 93);
    await page.mouse.move(q.x, q.y, { steps: 4 });
    await page.waitForFunction(() => document.getElementById('out-0').value === '64');
    await page.mouse.up();
    const lines = (await logLines(page)).slice(start);
    assert.equal(lines[0], 'out 1 64');
    assert.equal(lines[1], 'out 0 61');
    assert.deepEqual(lines.slice(-2), ['out 1 64', 'out 0 64']);
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-sharp').length === 0);
    await shot(page, 'page-dragged-to-e4');
  });

  test('the readout says what a press at the pointer would pick, which the press then sends', async () => {
    const page = await begin();
    const bits = { Shift: 1, Alt: 4 };
    // hovers at height y with `keys` held until the readout answers for it,
    // then presses and releases there: the readout, and what went out
    async function hoverAndPress(y, keys = []) {
      for (const k of keys) await page.keyboard.down(k);
      const p = screenPoint(await boxGeometry(page), 40, y);
      await page.mouse.move(p.x, p.y);
      const want = keys.reduce((sum, k) => sum + bits[k], 0);
      await page.waitForFunction(
        ([wantY, wantKeys]) => {
          const [at, held] = (document.getElementById('pick').dataset.at || '').split(' ').map(Number);
          return Math.abs(at - wantY) < 0.6 && held === wantKeys;
        },
        [y, want],
      );
      const readout = await page.$eval('#pick', (o) => o.value);
      const start = (await logLines(page)).length;
      await page.mouse.down();
      await page.mouse.up();
      await page.waitForFunction((n) => document.querySelectorAll('#log > div .line').length >= n + 2, start);
      await page.waitForTimeout(100); // a release's note-off, if any
      for (const k of keys) await page.keyboard.up(k);
      return { readout, sent: (await logLines(page)).slice(start) };
    }
    const cases = [
      // [lines sent first, height, keys, the readout]
      [[], 99, [], 'a press here picks C#4 (61)'],
      [[], 30, ['Shift'], null], // the written mapping: keys play no part
      [[], 170, [], null],
      [['snap 1'], 99, [], 'a press here picks C4 (60)'],
      [[], 99, ['Shift'], 'a press here picks C#4 (61)'],
      [[], 99, ['Alt'], 'a press here picks B3 (59)'],
      [[], 20, ['Shift'], null],
      [['patching_rect 0 0 75 396', 'snap 0'], 198, [], 'a press here picks C#4 (61)'],
      [['snap 1'], 45, ['Alt'], null],
    ];
    for (const [lines, y, keys, text] of cases) {
      for (const line of lines) await send(page, line);
      // every request made so far has had its answer
      await page.evaluate(async () => (await import('/api.js')).idle());
      const { readout, sent } = await hoverAndPress(y, keys);
      const pitch = sent.findLast((l) => l.startsWith('out 0 ')).slice('out 0 '.length);
      const label = `${lines.join(', ')} at ${y} with ${keys.join('+') || 'no keys'}`;
      assert.ok(readout.endsWith(`(${pitch})`), `${label}: "${readout}" and ${sent.join(', ')}`);
      if (text) assert.equal(readout, text, label);
    }
    // the keys and the release reach the box: with noteoffs the release ends
    // the note the press picked with Shift
    await send(page, 'noteoffs 1');
    await page.waitForFunction(() => document.querySelector('[data-attribute="noteoffs"] input').checked);
    const { readout, sent } = await hoverAndPress(198, ['Shift']);
    assert.equal(readout, 'a press here picks C#4 (61)', 'the sharp above the middle-C line');
    assert.deepEqual(sent.slice(-4), ['out 1 64', 'out 0 61', 'out 1 0', 'out 0 61']);
    // a press with a note sounding ends it first; the readout names the new one
    const again = await hoverAndPress(150);
    assert.match(again.readout, /^a press here picks /);
    assert.equal(again.sent[0], 'out 1 64', 'nothing sounded after the release');
    // the readout goes when the pointer leaves the box
    await page.mouse.move(1, 1);
    await page.waitForFunction(() => document.getElementById('pick').value === '');
  });

  test('polyphonic mode from the inspector builds a chord by clicks, and chord replaces it', async () => {
    const page = await begin();
    await chooseMode(page, 1);
    const start = (await logLines(page)).length;
    await pressAt(page, 100); // C4
    await pressAt(page, 93); // E4
    await pressAt(page, 88); // G4
    await waitForLog(page, ['out 1 64', 'out 0 60', 'out 1 64', 'out 0 64', 'out 1 64', 'out 0 67'], start);
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 3);
    await shot(page, 'page-chord-by-clicks');
    // a press on a held note takes it out of the chord
    await pressAt(page, 93);
    await waitForLog(page, ['out 1 0', 'out 0 64'], start + 6);
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 2);

    const before = (await logLines(page)).length;
    await send(page, 'chord 60 100 64 100 67 100');
    // note-offs of the held C4 and G4 first, then the three new notes
    await waitForLog(
      page,
      [
        'out 1 0',
        'out 0 60',
        'out 1 0',
        'out 0 67',
        'out 1 100',
        'out 0 60',
        'out 1 100',
        'out 0 64',
        'out 1 100',
        'out 0 67',
      ],
      before,
    );
    assert.deepEqual(await outlets(page), [67, 100]);
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 3);
    assert.equal(await page.inputValue('[data-attribute="mode"] select'), '1');
    await shot(page, 'page-chord-message');
  });

  test('a colour from the picker recolours the glyphs in the picture', async () => {
    const page = await begin();
    const fills = async () => [...new Set((await glyphs(page)).flatMap((g) => g.fills))];
    assert.deepEqual(await fills(), ['#000000']);
    await page.locator('[data-attribute="fgcolor"] input[type=color]').fill('#ff0000');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#box svg g path')].every((p) => p.getAttribute('fill') === '#ff0000'),
    );
    const state = await readState(page);
    assert.deepEqual(state.attributes.find((a) => a.name === 'fgcolor').values, [1, 0, 0, 1]);
    await shot(page, 'page-red-glyphs');
  });

  test('on/off attributes are switches that change the picture', async () => {
    const page = await begin();
    await page.locator('[data-attribute="clefs"] input[type=checkbox]').uncheck();
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-gclef').length === 0);
    const state = await readState(page);
    assert.deepEqual(state.attributes.find((a) => a.name === 'clefs').values, [0]);
    await shot(page, 'page-no-clefs');
  });

  test('engraved chords, an attribute the page was not written for, switch from the inspector', async () => {
    const page = await begin();
    const row = page.locator('[data-attribute="engrave"]');
    assert.equal(await row.locator('span').first().textContent(), 'Engrave Chords');
    assert.equal(await row.getAttribute('data-style'), 'onoff');
    assert.equal(await row.locator('xpath=ancestor::fieldset/legend').textContent(), 'Appearance');
    await chooseMode(page, 1);
    // five seconds arriving from the top down: written, one column of heads
    await send(page, 'chord 67 100 65 100 64 100 62 100 60 100');
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 5);
    const columns = () =>
      page.$$eval(
        '#box svg use.pitchstaff-notehead',
        (gs) => [...new Set(gs.map((g) => g.getAttribute('transform').match(/matrix\(\S+ 0 0 \S+ (\S+)/)[1]))].length,
      );
    assert.equal(await columns(), 1);
    await shot(page, 'page-chord-written');
    await row.locator('input[type=checkbox]').check();
    // engraved: the seconds alternate between two columns
    await page.waitForFunction(
      () =>
        new Set(
          [...document.querySelectorAll('#box svg use.pitchstaff-notehead')].map(
            (g) => g.getAttribute('transform').split(' ')[4],
          ),
        ).size === 2,
    );
    const state = await readState(page);
    assert.deepEqual(state.attributes.find((a) => a.name === 'engrave').values, [1]);
    assert.equal(await columns(), 2);
    await shot(page, 'page-chord-engraved');
  });

  test('labels from the inspector and notes marked from their field', async () => {
    const page = await begin();
    await chooseMode(page, 1);
    await send(page, 'chord 60 100 64 100 67 100');
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-notehead').length === 3);
    const labels = page.locator('[data-attribute="labels"]');
    assert.equal(await labels.locator('span').first().textContent(), 'Note Labels');
    assert.deepEqual(await labels.locator('option').allTextContents(), [
      'None',
      'Name',
      'Name and Octave',
      'MIDI Number',
    ]);
    await labels.locator('select').selectOption('2');
    // C4 E4 G4: three labels, each a letter and an octave
    await page.waitForFunction(() => document.querySelectorAll('#box svg use.pitchstaff-label-4').length === 3);
    assert.equal(await page.locator('#box svg use.pitchstaff-label-G').count(), 1);
    assert.equal(await page.locator('[data-attribute="hicolor"] input[type=color]').inputValue(), '#e66600');
    const orange = () => page.evaluate(() => document.querySelector('#box svg').outerHTML.includes('e56600'));
    assert.equal(await orange(), false, 'nothing is marked yet');
    await page.fill('#marks', 'C4, 67');
    await page.click('#marks-form button[type=submit]');
    await page.waitForFunction(() => document.querySelector('#box svg').outerHTML.includes('e56600'));
    assert.ok((await logLines(page)).includes('> highlight C4 67'));
    await shot(page, 'page-labels-marked');
    await page.click('#clear-marks');
    await page.waitForFunction(() => !document.querySelector('#box svg').outerHTML.includes('e56600'));
    assert.equal(await page.inputValue('#marks'), '');
    // a patch loaded brings a box of no marks, and the field says so
    await page.fill('#marks', '64');
    await page.click('#marks-form button[type=submit]');
    await page.waitForFunction(() => document.querySelector('#box svg').outerHTML.includes('e56600'));
    const patch = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'page-marks-')), 'marked.json');
    fs.writeFileSync(patch, await page.evaluate(async () => (await fetch('/api/patch')).text()));
    await page.setInputFiles('#load-patch', patch);
    await page.waitForFunction(() => !document.querySelector('#box svg').outerHTML.includes('e56600'));
    await page.waitForFunction(() => document.getElementById('marks').value === '');
    fs.rmSync(path.dirname(patch), { recursive: true });
  });

  test('presets store and recall the note, with the stored value shown', async () => {
    const page = await begin();
    await send(page, '62');
    await page.waitForFunction(() => document.getElementById('stored-value').value === '62 64');
    await page.click('#presets [data-slot="2"] .store');
    await page.waitForFunction(() => document.querySelector('#presets [data-slot="2"] output').value !== '');
    assert.equal(await page.textContent('#presets [data-slot="2"] output'), 'pitchstaff int 62');
    await send(page, 'E4 90');
    await page.waitForFunction(() => document.getElementById('stored-value').value === 'E4 90');
    const start = (await logLines(page)).length;
    await page.click('#presets [data-slot="2"] .recall');
    await page.waitForFunction(() => document.getElementById('out-0').value === '62');
    assert.equal((await logLines(page)).slice(start).at(-1), 'out 0 62');
    await page.waitForFunction(() => !document.querySelector('#box svg use.pitchstaff-sharp'));
    // a page opened later shows the slot too
    await page.reload();
    await page.waitForSelector('body[data-ready="yes"]');
    assert.equal(await page.textContent('#presets [data-slot="2"] output'), 'pitchstaff int 62');
    assert.equal(await page.isEnabled('#presets [data-slot="2"] .recall'), true);
    assert.equal(await page.isEnabled('#presets [data-slot="3"] .recall'), false);
    await shot(page, 'page-preset-recalled');
  });

  test('the patch saves as a download and loads back from an upload', async () => {
    const page = await begin();
    await chooseMode(page, 1);
    await page.locator('[data-attribute="fgcolor"] input[type=color]').fill('#0000ff');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#box svg g path')].every((p) => p.getAttribute('fill') === '#0000ff'),
    );
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-patch')]);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'page-patch-')), 'saved.json');
    await download.saveAs(file);
    const saved = JSON.parse(fs.readFileSync(file, 'utf8'));
    assert.equal(saved.format, 'plexo-patch');
    assert.equal(saved.boxes.length, 1);
    assert.deepEqual(saved.boxes[0].attributes.mode, [1]);
    assert.deepEqual(saved.boxes[0].attributes.fgcolor, [0, 0, 1, 1]);

    await chooseMode(page, 0);
    await page.locator('[data-attribute="fgcolor"] input[type=color]').fill('#000000');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#box svg g path')].every((p) => p.getAttribute('fill') === '#000000'),
    );
    await page.setInputFiles('#load-patch', file);
    await page.waitForFunction(() => document.querySelector('[data-attribute="mode"] select').value === '1');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#box svg g path')].every((p) => p.getAttribute('fill') === '#0000ff'),
    );
    assert.equal(await page.inputValue('[data-attribute="fgcolor"] input[type=color]'), '#0000ff');
    await shot(page, 'page-patch-loaded');
  });

  test('the corner resizes the box', async () => {
    const page = await begin();
    const handle = await page.locator('#resize').boundingBox();
    const from = { x: handle.x + handle.width / 2, y: handle.y + handle.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 50, from.y + 132, { steps: 5 });
    await page.mouse.up();
    // 2x on the screen: 25 and 66 box units more
    await page.waitForFunction(() => document.querySelector('#box svg').getAttribute('viewBox') === '0 0 100 264');
    const state = await readState(page);
    assert.deepEqual(state.size, [100, 264]);
    await shot(page, 'page-resized');
  });

  test('console errors and refusals show in red in the log, and the page goes on', async () => {
    const page = await begin();
    await send(page, 'H4');
    await page.waitForSelector('#log .error');
    const errors = await page.$$eval('#log .error .line', (ds) => ds.map((d) => d.textContent));
    assert.match(errors[0], /^error pitchstaff: /);
    await send(page, '.save /tmp/x.json');
    await page.waitForFunction(() => document.querySelectorAll('#log .error').length === 2);
    assert.match(
      await page.textContent('#log .error:last-child'),
      /refused \(400\): the page sends messages, not host commands/,
    );
    await send(page, '65');
    await page.waitForFunction(() => document.getElementById('out-0').value === '65');
    await shot(page, 'page-errors');
  });

  test('--open hands the address to the browser named by $BROWSER', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'page-open-'));
    const browserScript = path.join(dir, 'browser');
    fs.writeFileSync(browserScript, `#!/bin/sh\necho "$1" > '${dir}/opened'\n`, { mode: 0o755 });
    const served = await startServer(undefined, { args: ['--open'], env: { BROWSER: browserScript } });
    try {
      const file = path.join(dir, 'opened');
      for (let i = 0; i < 100 && !fs.existsSync(file); i += 1) await new Promise((r) => setTimeout(r, 50));
      assert.equal(fs.readFileSync(file, 'utf8').trim(), served.url);
    } finally {
      assert.equal(await served.stop(), 0);
    }
  });

  test('a script given to plexo serve runs before the page opens', async () => {
    const script = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'page-script-')), 'setup.plx');
    fs.writeFileSync(script, '.new pitchstaff @mode 1\nchord 48 90 72 90\n');
    const page = await begin({ script });
    assert.equal(await page.inputValue('[data-attribute="mode"] select'), '1');
    assert.equal(await countGlyphs(page, 'pitchstaff-notehead'), 2);
    assert.match(server.output(), /out 1 90\nout 0 48\n/);
  });
});

describe('the command line of plexo serve', () => {
  test('a bad line of the script ends it before it serves, naming the line', async () => {
    const script = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'page-bad-')), 'bad.plx');
    fs.writeFileSync(script, '.new pitchstaff\n.nosuch\n');
    await assert.rejects(startServer(script), /ended \(1\): plexo: .*bad\.plx:2: unknown command \.nosuch/);
  });

  test('a taken port gets another, which it prints', async () => {
    const first = await startServer();
    const port = Number(new URL(first.url).port);
    const second = await startServer(undefined, { port });
    try {
      assert.notEqual(Number(new URL(second.url).port), port);
      assert.match(second.output(), new RegExp(`port ${port} is taken, so another was chosen`));
    } finally {
      assert.equal(await second.stop(), 0);
      assert.equal(await first.stop(), 0);
    }
  });
});

describe('MIDI and sound', () => {
  test('a note-on from the MIDI input reaches the box, and the outlets reach the MIDI output', async () => {
    const page = await begin({ initScript: fakeMidi });
    await page.waitForFunction(() => document.querySelectorAll('#midi-input option').length === 2);
    await page.selectOption('#midi-input', 'in-1');
    await page.selectOption('#midi-output', 'out-1');
    const start = (await logLines(page)).length;
    await page.evaluate(() => window.__midi.play([0x90, 67, 100]));
    await waitForLog(page, ['out 1 100', 'out 0 67'], start);
    await page.waitForFunction(() => window.__midi.output.sent.length === 1);
    await page.evaluate(() => window.__midi.play([0x80, 67, 40]));
    await waitForLog(page, ['out 1 0', 'out 0 67'], start + 2);
    await page.waitForFunction(() => window.__midi.output.sent.length === 2);
    assert.deepEqual(await page.evaluate(() => window.__midi.output.sent), [
      [0x90, 67, 100],
      [0x80, 67, 0],
    ]);
    // a click goes out as a note-on too
    await pressAt(page, 99);
    await page.waitForFunction(() => window.__midi.output.sent.length === 3);
    assert.deepEqual(await page.evaluate(() => window.__midi.output.sent[2]), [0x90, 61, 64]);
    await shot(page, 'page-midi');
  });

  test('the synth renders a note that is not silent, and velocity 0 is silence', async () => {
    const page = await begin();
    // the page's own voice, from its own module
    const render = (pitch, velocity) =>
      page.evaluate(
        async ([p, v]) => {
          const sound = await import('/sound.js');
          return sound.renderNoteOffline(sound.createSynth(), p, v);
        },
        [pitch, velocity],
      );
    const note = await render(69, 100);
    assert.ok(note.peak > 0.05, `peak ${note.peak}`);
    assert.ok(note.rms > 0.01, `rms ${note.rms}`);
    const off = await render(69, 0);
    assert.ok(off.peak < 1e-3, `peak ${off.peak}`);
    // the switch starts an audio context that the outlets play into
    await page.check('#sound');
    await pressAt(page, 99);
    await page.waitForFunction(() => document.getElementById('sound').dataset.voices === '1');
    // a pitch beyond MIDI's sounds nothing and breaks nothing
    await send(page, '1500');
    await waitForLog(page, ['out 0 1500']);
  });
});
