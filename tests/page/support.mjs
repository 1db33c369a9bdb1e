// Helpers of the page tests: a `plexo serve` of the build on a free port,
// and Debian's chromium (the one on PATH) driven by playwright-core. No
// browser is ever downloaded.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(new URL(import.meta.url).pathname);
const source = path.resolve(here, '../..');

export const plexoPath = process.env.PLEXO || path.join(source, 'build/bin/plexo');
export const shotsDir = process.env.PAGE_SCREENSHOTS || path.join(os.tmpdir(), 'pitchstaff-page-shots');
fs.mkdirSync(shotsDir, { recursive: true });

// The browser named by $CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        /* next */
      }
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium; make test installs it as root)');
}

// Chromium's sandbox cannot start as root; a user keeps it.
export async function launchBrowser() {
  const root = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
}

// Starts `plexo serve --port 0 [SCRIPT]` and waits for the address it prints.
export async function startServer(script, { args: more = [], env = {}, port = 0 } = {}) {
  const args = ['serve', '--port', String(port), ...more];
  if (process.env.PLEXO_MODULE_DIR) args.push('--modules', process.env.PLEXO_MODULE_DIR);
  if (script) args.push(script);
  const child = spawn(plexoPath, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`plexo serve printed no address: ${output}`)), 10000);
    const read = (chunk) => {
      output += chunk;
      const found = output.match(/serving the patch page at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`plexo serve ended (${code}): ${output}`));
    });
  });
  return {
    url,
    output: () => output,
    async stop() {
      if (child.exitCode !== null) return child.exitCode;
      const ended = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
      child.kill('SIGTERM');
      return ended;
    },
  };
}

// A fresh page on the server, ready when its first picture is in; with
// `context`, another tab of that browser context.
export async function openPage(browser, server, { initScript, context: shared, contextOptions = {} } = {}) {
  const context =
    shared ||
    (await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 900 }, ...contextOptions }));
  if (initScript && !shared) await context.addInitScript(initScript);
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  // nothing but our own server is ever asked for
  page.on('request', (r) => {
    if (!r.url().startsWith(server.url) && !r.url().startsWith('blob:') && !r.url().startsWith('data:'))
      problems.push(`fetched ${r.url()}`);
  });
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="yes"]');
  await page.waitForSelector('#box svg');
  await page.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  return { page, context, problems };
}

export async function shot(page, name) {
  const file = path.join(shotsDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// The displayed picture's box, and a point in box units on the screen.
export async function boxGeometry(page) {
  return page.evaluate(() => {
    const svg = document.querySelector('#box svg');
    const r = svg.getBoundingClientRect();
    const [, , boxWidth, boxHeight] = svg.getAttribute('viewBox').split(' ').map(Number);
    return { left: r.left, top: r.top, width: r.width, height: r.height, boxWidth, boxHeight };
  });
}

export function screenPoint(g, x, y) {
  return { x: g.left + (x * g.width) / g.boxWidth, y: g.top + (y * g.height) / g.boxHeight };
}

// A line typed into the message field and sent with Enter.
export async function send(page, line) {
  await page.fill('#message', line);
  await page.press('#message', 'Enter');
}

// The box as plexo holds it (the page's own /api/state).
export const state = (page) => page.evaluate(async () => (await fetch('/api/state')).json());

// The text of the log, one entry a line, without the note names beside
// the pitches.
export const logLines = (page) => page.$$eval('#log > div .line', (ds) => ds.map((d) => d.textContent));

// Waits until the log holds `lines` in this order after entry `from`.
export async function waitForLog(page, lines, from = 0) {
  await page.waitForFunction(
    ([want, start]) => {
      const got = [...document.querySelectorAll('#log > div .line')].slice(start).map((d) => d.textContent);
      let i = 0;
      for (const line of got) if (line === want[i]) i += 1;
      return i === want.length;
    },
    [lines, from],
  );
}

// The current picture's glyphs (each a use of its document's definition),
// by class, with the fills of what they use.
export const glyphs = (page) =>
  page.$$eval('#box svg use', (uses) =>
    uses.map((u) => ({
      kind: u.getAttribute('class'),
      fills: [
        ...document
          .getElementById(u.getAttributeNS('http://www.w3.org/1999/xlink', 'href').slice(1))
          .querySelectorAll('path'),
      ].map((p) => p.getAttribute('fill')),
    })),
  );

// One browser for the tests of a file: launched before them, closed after.
export function sharedBrowser() {
  const held = {};
  before(async () => {
    held.browser = await launchBrowser();
  });
  after(async () => {
    await held.browser?.close();
  });
  return held;
}

// The pages of a test file: one browser, the servers a test starts (each
// stopped after it, and found to end cleanly) and the browser contexts it
// opens (closed after it). `open` opens a page on the server started last.
export function pagesFixture() {
  const held = sharedBrowser();
  let servers = [];
  let contexts = [];
  afterEach(async () => {
    for (const c of contexts) await c.close();
    contexts = [];
    const ran = servers;
    servers = [];
    for (const s of ran) assert.equal(await s.stop(), 0, 'plexo serve ends cleanly on SIGTERM');
  });
  return {
    held,
    async serve(script, options) {
      const server = await startServer(script, options);
      servers.push(server);
      return server;
    },
    async open(options = {}) {
      const opened = await openPage(held.browser, servers[servers.length - 1], options);
      if (!options.context) contexts.push(opened.context);
      return opened;
    },
    // a context of the test's own, closed after it
    async context(options = {}) {
      const context = await held.browser.newContext(options);
      contexts.push(context);
      return context;
    },
  };
}

// Web MIDI without a device: a stand-in MIDI access installed before the
// page's own script, with one input the test plays and one output that
// records what it is sent.
export const fakeMidi = () => {
  const listeners = new Set();
  const input = { id: 'in-1', name: 'Test keyboard', type: 'input', onmidimessage: null };
  const output = {
    id: 'out-1',
    name: 'Test synth',
    type: 'output',
    sent: [],
    send(data) {
      this.sent.push([...data]);
      // kept across a reload of the tab too: what a page sent as it went
      const kept = JSON.parse(localStorage.getItem('test-midi-sent') || '[]');
      localStorage.setItem('test-midi-sent', JSON.stringify([...kept, [...data]]));
    },
  };
  window.__midi = {
    input,
    output,
    play(data) {
      if (input.onmidimessage) input.onmidimessage({ data: new Uint8Array(data) });
    },
  };
  navigator.requestMIDIAccess = async () => ({
    inputs: new Map([[input.id, input]]),
    outputs: new Map([[output.id, output]]),
    onstatechange: null,
    addEventListener(kind, f) {
      listeners.add(f);
    },
  });
};
