// timings.mjs: how long the page takes, in chromium, over 50 of each: a
// key of the computer keyboard to its note starting in the synth (the page
// starts it itself) and to the pitch shown in the outlet (the box's answer
// through the server and the event stream), and a press on the staff to its
// new picture in place and laid out, presses alternating between two notes,
// with where that time goes: from the press to its request sent, the
// server's answer (from the request sent to the first byte back), the
// answer's arrival, and the page's reading of it and of the picture until
// it is in place. Prints medians and 90th percentiles. A measurement, not a
// test: `node tests/page/timings.mjs` with PLEXO naming the program
// (default build/bin/plexo).
import { boxGeometry, launchBrowser, openPage, screenPoint, startServer } from './support.mjs';

const browser = await launchBrowser();
const server = await startServer();
try {
  const { page, context } = await openPage(browser, server);
  const g = await boxGeometry(page);
  const times = [];
  const parts = { before: [], server: [], arrival: [], page: [] };
  for (let i = 0; i < 50; i += 1) {
    const p = screenPoint(g, 40, i % 2 ? 99 : 93);
    await page.mouse.move(p.x, p.y);
    // from the page's own pointerdown to the new picture in place; the
    // watch is set before the press is sent (the two travel apart)
    await page.evaluate(() => {
      const box = document.getElementById('box');
      let start = 0;
      performance.clearResourceTimings();
      box.addEventListener('pointerdown', () => (start = performance.now()), { once: true, capture: true });
      window.__replaced = new Promise((resolve) => {
        new MutationObserver((_, o) => {
          if (!start) return; // a repaint of the press before this one
          o.disconnect();
          // laid out as it will be painted: the layout the page would
          // otherwise do later (or a script of it sooner) is counted alike
          box.querySelector('svg').getBoundingClientRect();
          const end = performance.now();
          const r = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/api/mouse'));
          resolve({
            total: end - start,
            before: r ? r.requestStart - start : NaN,
            server: r ? r.responseStart - r.requestStart : NaN,
            arrival: r ? r.responseEnd - r.responseStart : NaN,
            page: r ? end - r.responseEnd : NaN,
          });
        }).observe(box, { childList: true });
      });
    });
    await page.mouse.down();
    const t = await page.evaluate(() => window.__replaced);
    times.push(t.total);
    for (const k of Object.keys(parts)) parts[k].push(t[k]);
    await page.mouse.up();
    await page.waitForTimeout(30);
  }
  const at = (list, q) => [...list].sort((a, b) => a - b)[Math.floor(q * (list.length - 1))].toFixed(1);
  const report = (what, list) =>
    console.log(`${what} over ${list.length}: median ${at(list, 0.5)} ms, 90th percentile ${at(list, 0.9)} ms`);
  report('press to redraw', times);
  console.log(
    `medians of its parts: to the request ${at(parts.before, 0.5)} ms, the server ${at(parts.server, 0.5)} ms, ` +
      `the answer's arrival ${at(parts.arrival, 0.5)} ms, the page ${at(parts.page, 0.5)} ms`,
  );

  // a key: from the page's own keydown to the synth's note and to the
  // pitch in the outlet's box
  await page.check('#sound');
  await page.waitForFunction(() => document.getElementById('sound').checked);
  await page.evaluate(() => document.activeElement.blur());
  const synth = [];
  const shown = [];
  for (let i = 0; i < 50; i += 1) {
    const key = i % 2 ? 'a' : 's';
    const pitch = i % 2 ? '60' : '62';
    await page.evaluate((want) => {
      let start = 0;
      addEventListener('keydown', () => (start = performance.now()), { once: true, capture: true });
      const out = document.getElementById('out-0');
      window.__key = new Promise((resolve) => {
        const heard = { synth: NaN, shown: NaN };
        const sound = document.getElementById('sound');
        new MutationObserver((_, o) => {
          if (!start || sound.dataset.voices === '0') return;
          o.disconnect();
          heard.synth = performance.now() - start;
        }).observe(sound, { attributes: true });
        new MutationObserver((_, o) => {
          if (!start || out.value !== want) return;
          o.disconnect();
          heard.shown = performance.now() - start;
          resolve(heard);
        }).observe(out, { childList: true, characterData: true, subtree: true });
      });
    }, pitch);
    await page.keyboard.down(key);
    const t = await page.evaluate(() => window.__key);
    synth.push(t.synth);
    shown.push(t.shown);
    await page.keyboard.up(key);
    await page.waitForTimeout(60);
  }
  report('key to synth note', synth);
  report('key to outlet shown', shown);
  await context.close();
} finally {
  await server.stop();
  await browser.close();
}
