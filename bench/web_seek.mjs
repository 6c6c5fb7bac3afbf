// The scrubber's seek on a ten-minute run's link, in headless Chromium: how
// long the page takes, in slices between frames, to keep the states seeks
// start from, then seeks to passes spread over the run in shuffled order,
// each timed around the page's own call, beside the floor measured in the
// same page: showing the pass again once it is run (the spread and the
// canvas put, no pass run).
//   node bench/web_seek.mjs SITE_DIR CHROMIUM [SEEKS]
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..', 'web');
const { chromium } = createRequire(join(web, 'package.json'))('playwright-core');
const { serve } = await import(join(web, 'serve.mjs'));

const [siteDir, chromiumPath, seeksText] = process.argv.slice(2);
const seeks = Number(seeksText || 60);
const tenMinutes = Math.ceil(600 / 0.05492549321979919);

const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
const page = await (await browser.newContext({ viewport: { width: 1024, height: 768 } })).newPage();
const state = (s) => page.waitForFunction((want) => document.body.dataset.state === want, s, { timeout: 120000 });

// A short run's link on a fixed clock, continued from past ten minutes (the
// passes before run at once) and ended: that run's link is ten minutes long.
await page.goto(`${base}/demo_a.html#clock=1000&passes=2&keys=${encodeURIComponent('space 0:6 1:9')}`);
await state('held');
const short = new URL(await page.getAttribute('#run-link', 'href')).hash;
await page.goto('about:blank');
await page.goto(`${base}/demo_a.html${short}&from=${tenMinutes}`);
await page.waitForFunction(() => document.body.dataset.screen === 'graphics', null, { timeout: 120000 });
await page.keyboard.press('Escape');
await state('ended');
const long = new URL(await page.getAttribute('#run-link', 'href')).hash;
await page.goto('about:blank');
await page.goto(`${base}/demo_a.html${long}`);
const opened = Date.now();
await page.waitForFunction(() => !document.getElementById('scrubber').hidden, null, { timeout: 60000 });
await page.waitForFunction(() => demoPage.scrub.preparing.preparedAt >= 0, null, { timeout: 60000 });
const preparing = await page.evaluate(() => ({ ...demoPage.scrub.preparing, now: performance.now() }));
const preparedMs = Date.now() - opened - (preparing.now - preparing.preparedAt);

const result = await page.evaluate((seeks) => {
  const passes = Number(document.getElementById('seek').max) + 1;
  const time = (f) => {
    const t = performance.now();
    f();
    return performance.now() - t;
  };
  let seed = 12345;
  const goals = Array.from({ length: seeks }, () => (seed = (seed * 1103515245 + 12345) % 2147483648) % passes);
  const seek = [];
  const floor = [];
  for (const pass of goals) {
    seek.push(time(() => Module._page_replay_show(pass)));
    floor.push(time(() => Module._page_replay_show(pass)));
  }
  return { passes, seek, floor };
}, seeks);

const sorted = (a) => [...a].sort((x, y) => x - y);
const median = (a) => sorted(a)[Math.floor(a.length / 2)];
const most = (a) => sorted(a)[a.length - 1];
const ms = (v) => v.toFixed(1).padStart(7);
console.log(`a run's link of ${result.passes} passes (${(result.passes * 0.05492549321979919 / 60).toFixed(1)} minutes), ${seeks} seeks`);
console.log(`                       median     most   x floor (median)`);
console.log(`states kept after     ${ms(preparedMs)} ms from opening, in slices of at most ${preparing.longestSlice.toFixed(1)} ms`);
console.log(`seek to a pass        ${ms(median(result.seek))} ms ${ms(most(result.seek))} ms  ${(median(result.seek) / median(result.floor)).toFixed(1)}`);
console.log(`floor: show it again  ${ms(median(result.floor))} ms ${ms(most(result.floor))} ms`);
await browser.close();
server.close();
