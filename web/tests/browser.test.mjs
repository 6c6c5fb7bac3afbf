// The built pages in Debian's Chromium, served on 127.0.0.1: what a visitor
// sees and types, and the pictures against the headless recorder's.
// browser_test.sh sets SITE_DIR, DEMO_RECORD and CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { gzipSync } from 'node:zlib';

import {
  canvasColours,
  closePage,
  demos,
  differences,
  height,
  newPage,
  pressKeypadDigit,
  spriteLeft,
  useServedSite,
  wait,
  waitForScreen as waitForCanvas,
  width,
} from './helpers.mjs';
import { readIndexedPng } from './png.mjs';

const siteDir = process.env.SITE_DIR;
const recorder = process.env.DEMO_RECORD;

const glyphHeight = 14;

const site = useServedSite('web-test');
let palette;
const titles = {};

// Runs the recorder; returns the folder it wrote.
function record(letter, clock, passes) {
  const out = join(site.work, `${letter}-${clock}-${passes}`);
  execFileSync(recorder, [letter, '--clock', String(clock), '--keys', 'space', '--passes', String(passes), '--out', out], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  return out;
}

// A fresh page on a demo; every request it makes and every error it shows
// is kept for finish().
async function openDemo(name, query = '', viewport = { width: 1024, height: 768 }) {
  const opened = await newPage(site, { viewport });
  const { page } = opened;
  opened.requests = [];
  page.on('request', (request) => opened.requests.push(request.url()));
  await page.goto(`${site.base}/${name}.html${query}`);
  await page.waitForFunction(() => document.body.dataset.state === 'running', null, wait);
  return opened;
}

async function finish(opened) {
  await closePage(opened);
  // The cursor's blinking picture is made in the page, as a blob of its own origin.
  for (const url of opened.requests)
    assert.ok(url.startsWith(site.base + '/') || url.startsWith(`blob:${site.base}/`), `a request left the folder: ${url}`);
}

// The screen as colour numbers through the recorder's palette, from the
// canvas the page shows it with; 255 for a colour outside it.
function screenColours(page) {
  return canvasColours(page, 'Module.page.picture', palette);
}

// A text screen equals the expected one but for the blinking cursor: none,
// or the two light grey rows at the foot of one character cell.
function assertTextScreen(actual, expected, what) {
  const found = differences(actual, expected);
  if (found.length === 0) return;
  const cellX = (found[0] % width) >> 3;
  const cellY = Math.floor(Math.floor(found[0] / width) / glyphHeight);
  const cursor = found.every((i) => {
    const x = i % width;
    const y = Math.floor(i / width);
    return x >> 3 === cellX && Math.floor(y / glyphHeight) === cellY && y % glyphHeight >= 11 && actual[i] === 7;
  });
  assert.ok(cursor && found.length === 16, `${what}: ${found.length} pixels differ, not just the cursor`);
}

// Read through the recorder's palette, so the page's colours are checked
// against the recorder's too.
function waitForScreen(page, check, what) {
  return waitForCanvas(page, check, what, wait.timeout, screenColours);
}

// The keypad's navigation keys as a host with Num Lock off names them.
const numLockOff = {
  Numpad6: { key: 'ArrowRight', windowsVirtualKeyCode: 39 },
  Numpad7: { key: 'Home', windowsVirtualKeyCode: 36 },
  NumLock: { key: 'NumLock', windowsVirtualKeyCode: 144 },
};

// A key event of the physical key code through Chromium's input pipeline;
// modifiers as CDP counts them: Alt 1, Ctrl 2, Shift 8.
async function sendKey(page, type, code, modifiers = 0) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type, code, location: code.startsWith('Num') ? 3 : 0, modifiers, ...numLockOff[code] });
  await cdp.detach();
}

async function tapKey(page, code, modifiers = 0) {
  await sendKey(page, 'rawKeyDown', code, modifiers);
  await sendKey(page, 'keyUp', code, modifiers);
}

// Columns 233 to 406 lie inside the band on every row and columns left of
// 193 or right of 446 never do, however it sways.
function bandShown(colours, stripes) {
  let inside = 0;
  let striped = 0;
  let strayed = 0;
  const seen = new Set();
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const c = colours[y * width + x];
      const stripe = stripes.includes(c);
      if (x >= 233 && x <= 406) {
        ++inside;
        if (stripe) {
          ++striped;
          seen.add(c);
        }
      } else if ((x < 193 || x > 446) && stripe) {
        ++strayed;
      }
    }
  }
  return striped >= 0.75 * inside && seen.size === stripes.length && strayed === 0;
}

describe('the web pages', () => {
  before(() => {
    for (const demo of demos) {
      const title = readIndexedPng(join(record(demo.letter, 1000, 1), 'title.png'));
      titles[demo.name] = title.pixels;
      palette = title.palette;
    }
  });

  test('each demo downloads less than 100 KB gzipped', () => {
    for (const demo of demos) {
      const scripts = readdirSync(join(siteDir, 'page')).map((f) => `page/${f}`);
      const files = [`${demo.name}.html`, 'demo_page.js', ...scripts, `${demo.name}.js`, `${demo.name}.wasm`];
      const total = files.reduce((sum, f) => sum + gzipSync(readFileSync(join(siteDir, f)), { level: 9 }).length, 0);
      assert.ok(total < 100 * 1024, `${demo.name} is ${total} bytes gzipped`);
    }
  });

  test('the index links both demos', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    await page.goto(`${site.base}/`);
    const links = await page.$$eval('a', (as) => as.map((a) => a.getAttribute('href')));
    await context.close();
    assert.deepEqual(links.sort(), ['demo_a.html', 'demo_b.html']);
  });

  for (const demo of demos) {
    test(`${demo.name}: title page, Space, the band, keypad 6, Escape and Run again`, async () => {
      const opened = await openDemo(demo.name);
      const { page } = opened;
      assertTextScreen(await screenColours(page), titles[demo.name], 'the title page');

      await page.keyboard.press('Space');
      const running = await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the stripe band');
      const startLeft = spriteLeft(running, demo.sprite);
      assert.ok(startLeft > 193 && startLeft < 446, `the sprite starts at column ${startLeft}`);

      // demo_a moves 2 pixels for each "6" it reads; demo_b keeps moving
      // while the key is in effect. The machine's Num Lock is on whatever the
      // browser's, so Playwright's own Numpad6 steers too.
      let presses = 5;
      if (demo.letter === 'a') {
        await page.keyboard.press('Numpad6');
        await page.keyboard.press('Numpad6');
        presses += 2;
      }
      for (let i = 0; i < 5; ++i) await pressKeypadDigit(page, 6);
      if (demo.letter === 'a') {
        await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) === startLeft + 2 * presses, 'the sprite to move');
        await page.waitForTimeout(500);
        assert.equal(spriteLeft(await screenColours(page), demo.sprite), startLeft + 2 * presses);
      } else {
        await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) >= startLeft + 30, 'the sprite to move on');
      }

      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', null, wait);
      assertTextScreen(await screenColours(page), new Uint8Array(width * height), 'the screen after Escape');

      await page.getByRole('button', { name: 'Run again' }).click();
      await page.waitForFunction(() => document.body.dataset.state === 'running', null, wait);
      await waitForScreen(page, (c) => differences(c, titles[demo.name]).length <= 16, 'the title page again');
      assertTextScreen(await screenColours(page), titles[demo.name], 'the title page after Run again');
      await finish(opened);
    });
  }

  test('demo_a: the keypad with the host\'s Num Lock off, the machine\'s Num Lock, and a key held 2.5 s', async () => {
    const demo = demos[0];
    const opened = await openDemo(demo.name);
    const { page } = opened;
    await page.keyboard.press('Space');
    const left = async () => spriteLeft(await screenColours(page), demo.sprite);
    const moved = (to, what) => waitForScreen(page, (c) => spriteLeft(c, demo.sprite) === to, what);
    await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the stripe band');
    let x = await left();

    // The host names the keys ArrowRight and Home; the machine reads 6 and 7.
    await tapKey(page, 'Numpad6');
    await moved((x += 2), 'keypad 6 to move the sprite right');
    await tapKey(page, 'Numpad7');
    await moved((x -= 2), 'keypad 7 to move the sprite up and left');
    // The machine's Num Lock off: keypad 6 is the right arrow, Shift+keypad 6 the digit.
    await tapKey(page, 'NumLock');
    await tapKey(page, 'Numpad6');
    await tapKey(page, 'Numpad6', 8);
    await moved((x += 2), 'Shift+keypad 6 to move the sprite');
    await page.waitForTimeout(300);
    assert.equal(await left(), x, 'keypad 6 with the machine\'s Num Lock off moved the sprite');
    await tapKey(page, 'NumLock');

    // Held 2.5 s: the press and a repeat every 91.7 ms from 0.5 s on, about
    // 23 moves; once let go the sprite stops within a pass.
    const start = Date.now();
    await sendKey(page, 'rawKeyDown', 'Numpad6');
    await page.waitForTimeout(2500);
    await sendKey(page, 'keyUp', 'Numpad6');
    const heldMs = Date.now() - start;
    await page.waitForTimeout(200);
    const steps = ((await left()) - x) / 2;
    const most = 2 + Math.floor((heldMs - 500) / (1000 / 10.9));
    assert.ok(steps >= 18 && steps <= most, `held ${heldMs} ms: ${steps} steps, expected 18 to ${most}`);
    const stopped = await left();
    await page.waitForTimeout(500);
    assert.equal(await left(), stopped, 'the sprite ran on after the key was let go');
    await finish(opened);
  });

  test('demo_b: Ctrl+A, Alt+6, Shift+Tab, Ctrl+Left and Shift+F1 stop the walking figure', async () => {
    const demo = demos[1];
    const opened = await openDemo(demo.name);
    const { page } = opened;
    await page.keyboard.press('Space');
    await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the stripe band');
    const left = async () => spriteLeft(await screenColours(page), demo.sprite);
    for (const combination of ['Control+a', 'Alt+6', 'Shift+Tab', 'Control+ArrowLeft', 'Shift+F1']) {
      await page.keyboard.press('Digit6');
      const from = await left();
      await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) >= from + 6, 'the figure to walk');
      await page.keyboard.press(combination);
      await page.waitForTimeout(200);
      const stopped = await left();
      await page.waitForTimeout(400);
      assert.equal(await left(), stopped, `the figure walked on after ${combination}`);
    }
    await finish(opened);
  });

  // Each clock seeds the particles differently; the second is near the day's end.
  const fixedRuns = [
    { demo: demos[0], clock: 1000, passes: 12 },
    { demo: demos[1], clock: 1573000, passes: 60 },
  ];
  for (const { demo, clock, passes } of fixedRuns) {
    test(`${demo.name}: clock ${clock}, ${passes} passes: the recorder's picture of the last pass`, async () => {
      const expected = readIndexedPng(
        join(record(demo.letter, clock, passes), `pass-${String(passes - 1).padStart(5, '0')}.png`),
      ).pixels;
      const opened = await openDemo(demo.name, `?clock=${clock}&passes=${passes}`);
      const { page } = opened;
      assertTextScreen(await screenColours(page), titles[demo.name], 'the title page');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => document.body.dataset.state === 'held', null, { timeout: 30000 });
      const found = differences(await screenColours(page), expected);
      assert.equal(found.length, 0, `${found.length} pixels differ from the recorder's, the first at ${found[0]}`);
      await finish(opened);
    });
  }

  const windows = [
    { width: 1024, height: 768 },
    { width: 1600, height: 900 },
    { width: 500, height: 900 },
  ];
  test('the screen fills the window at 4:3 and follows its size', async () => {
    const opened = await openDemo('demo_a', '', windows[0]);
    for (const size of windows) {
      await opened.page.setViewportSize(size);
      // The page lays the screen out again on the resize event that follows.
      await opened.page.waitForFunction(
        ({ width, height }) => {
          const r = document.getElementById('screen').getBoundingClientRect();
          const fits = r.width <= width + 1 && r.height <= height + 1;
          return fits && (Math.abs(r.width - width) <= 1 || Math.abs(r.height - height) <= 1);
        },
        size,
        wait,
      );
      const box = await opened.page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: demoPage.screen.size()[0] };
      });
      const shown = `${JSON.stringify(box)} in ${size.width}x${size.height}`;
      assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${shown}: not 4:3`);
      assert.ok(box.width <= size.width && box.height <= size.height, `${shown}: larger than the window`);
      assert.ok(Math.abs(box.left * 2 + box.width - size.width) <= 2, `${shown}: not centred`);
      assert.ok(Math.abs(box.top * 2 + box.height - size.height) <= 2, `${shown}: not centred`);
      assert.equal(box.pixels, Math.round(box.width), `${shown}: the canvas is scaled by CSS`);
    }
    await finish(opened);
  });
});
