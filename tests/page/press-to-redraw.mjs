// press-to-redraw.mjs: how long a press on the staff takes to show its new
// picture, from the pointer going down to the picture replaced, over 50
// presses alternating between two notes; prints the median and the
// quartiles. A measurement, not a test: `node tests/page/press-to-redraw.mjs`
// with PLEXO naming the program (default build/bin/plexo).
import { boxGeometry, launchBrowser, openPage, screenPoint, startServer } from './support.mjs';

const browser = await launchBrowser();
const server = await startServer();
try {
  const { page, context } = await openPage(browser, server);
  const g = await boxGeometry(page);
  const times = [];
  for (let i = 0; i < 50; i += 1) {
    const p = screenPoint(g, 40, i % 2 ? 99 : 93);
    await page.mouse.move(p.x, p.y);
    // from the page's own pointerdown to the new picture in place; the
    // watch is set before the press is sent (the two travel apart)
    await page.evaluate(() => {
      const box = document.getElementById('box');
      let start = 0;
      box.addEventListener('pointerdown', () => (start = performance.now()), { once: true, capture: true });
      window.__replaced = new Promise((resolve) => {
        new MutationObserver((_, o) => {
          if (!start) return; // a repaint of the press before this one
          o.disconnect();
          resolve(performance.now() - start);
        }).observe(box, { childList: true });
      });
    });
    await page.mouse.down();
    times.push(await page.evaluate(() => window.__replaced));
    await page.mouse.up();
    await page.waitForTimeout(30);
  }
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.floor(q * (times.length - 1))].toFixed(1);
  console.log(
    `press to redraw over ${times.length} presses: median ${at(0.5)} ms (quartiles ${at(0.25)}, ${at(0.75)})`,
  );
  await context.close();
} finally {
  await server.stop();
  await browser.close();
}
