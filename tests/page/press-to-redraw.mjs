// press-to-redraw.mjs: how long a press on the staff takes to show its new
// picture, from the pointer going down to the picture replaced and laid
// out, over 50
// presses alternating between two notes; prints the median and the
// quartiles, and where the time goes: from the press to its request sent,
// the server's answer (from the request sent to the first byte back), the
// answer's arrival, and the page's reading of it and of the picture until
// it is in place. A measurement, not a test:
// `node tests/page/press-to-redraw.mjs` with PLEXO naming the program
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
  console.log(
    `press to redraw over ${times.length} presses: median ${at(times, 0.5)} ms (quartiles ${at(times, 0.25)}, ${at(times, 0.75)})`,
  );
  console.log(
    `medians of its parts: to the request ${at(parts.before, 0.5)} ms, the server ${at(parts.server, 0.5)} ms, ` +
      `the answer's arrival ${at(parts.arrival, 0.5)} ms, the page ${at(parts.page, 0.5)} ms`,
  );
  await context.close();
} finally {
  await server.stop();
  await browser.close();
}
