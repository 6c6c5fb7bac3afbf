// What the page tests share: Chromium started as every test here starts it,
// the screen read back as colour numbers, and the band and sprite found in it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';

export const width = 640;
export const height = 350;
export const wait = { timeout: 15000 };

export const demos = [
  { name: 'demo_a', letter: 'a', stripes: [14, 6], sprite: [2, 8, 10] },
  { name: 'demo_b', letter: 'b', stripes: [1, 9], sprite: [3, 4, 11] },
];

// A fresh profile each time; nothing talks to the network.
export function launchChromium(executablePath) {
  return chromium.launch({
    executablePath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The site served and Chromium started once for a test file, with a scratch
// folder for the recorder's output, all gone after its last test. Called at
// the top of a file; browser_test.sh sets SITE_DIR and CHROMIUM.
export function useServedSite(scratchPrefix) {
  const site = { server: null, base: '', browser: null, work: '' };
  before(async () => {
    assert.ok(process.env.SITE_DIR && process.env.CHROMIUM, 'SITE_DIR and CHROMIUM must be set');
    site.work = mkdtempSync(join(tmpdir(), `${scratchPrefix}-`));
    site.server = await serve(process.env.SITE_DIR);
    site.base = `http://127.0.0.1:${site.server.address().port}`;
    site.browser = await launchChromium(process.env.CHROMIUM);
  });
  after(async () => {
    await site.browser?.close();
    site.server?.close();
    if (site.work) rmSync(site.work, { recursive: true, force: true });
  });
  return site;
}

// A page in a context of its own, not yet opened anywhere, with the errors
// it reports kept for closePage, which fails the test on any.
export async function newPage(site, contextOptions = {}, initScript = null) {
  const context = await site.browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const opened = { context, page, errors: [] };
  page.on('pageerror', (error) => opened.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') opened.errors.push(message.text());
  });
  return opened;
}

export async function closePage(opened) {
  await opened.context.close();
  assert.deepEqual(opened.errors, [], 'the page reported errors');
}

// A touch control's box on a phone: at least 48 px square, inside the
// viewport and clear of the screen's box.
export function assertTouchControl(box, screenBox, viewport, what) {
  assert.ok(box, `no ${what}`);
  assert.ok(box.width >= 48 && box.height >= 48, `${what} is ${box.width} x ${box.height}`);
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width && box.y + box.height <= viewport.height,
            `${what} is outside the window`);
  const overlaps = box.x < screenBox.x + screenBox.width && screenBox.x < box.x + box.width &&
                   box.y < screenBox.y + screenBox.height && screenBox.y < box.y + box.height;
  assert.ok(!overlaps, `${what} covers the screen`);
}

// The 16 colours as 0xRRGGBB.
export const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// A 640 x 350 canvas's pixels as colour numbers, 255 outside the palette
// (by default the standard one; a test may pass the recorder's).
export async function canvasColours(page, canvasExpression = 'Module.page.picture', colours = palette) {
  const digits = await page.evaluate(
    ({ palette, canvasExpression }) => {
      const picture = eval(canvasExpression);
      const rgba = picture.getContext('2d').getImageData(0, 0, picture.width, picture.height).data;
      const numbers = new Map(palette.map((rgb, n) => [rgb, n.toString(16)]));
      const out = new Array(rgba.length / 4);
      for (let i = 0; i < out.length; ++i)
        out[i] = numbers.get((rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2]) ?? 'x';
      return `${picture.width}x${picture.height}:` + out.join('');
    },
    { palette: colours, canvasExpression },
  );
  const [size, pixels] = digits.split(':');
  assert.equal(size, `${width}x${height}`);
  return Uint8Array.from(pixels, (d) => (d === 'x' ? 255 : parseInt(d, 16)));
}

export function differences(actual, expected) {
  const found = [];
  for (let i = 0; i < expected.length; ++i) if (actual[i] !== expected[i]) found.push(i);
  return found;
}

// Reads the screen (with read, by default through the page's palette) until
// check holds of it; fails after timeout.
export async function waitForScreen(page, check, what, timeout = wait.timeout, read = canvasColours) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const colours = await read(page);
    if (check(colours)) return colours;
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

// Columns 233 to 406 lie inside the band on every row.
export function bandShown(colours, stripes) {
  let inside = 0;
  let striped = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 233; x <= 406; ++x) {
      ++inside;
      if (stripes.includes(colours[y * width + x])) ++striped;
    }
  }
  return striped >= 0.75 * inside;
}

// The sprite's leftmost column, found by the colours only it is drawn in.
export function spriteLeft(colours, spriteColours) {
  let left = Infinity;
  for (let i = 0; i < colours.length; ++i) if (spriteColours.includes(colours[i])) left = Math.min(left, i % width);
  return left;
}

// A keypad digit with Num Lock on, as Chromium's input pipeline delivers it.
export async function pressKeypadDigit(page, digit) {
  const cdp = await page.context().newCDPSession(page);
  const key = { key: String(digit), code: `Numpad${digit}`, location: 3, windowsVirtualKeyCode: 96 + digit };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: String(digit), ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await cdp.detach();
}

export function stateIs(page, state, timeout = wait.timeout) {
  return page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
}

// The blinking cursor's picture, read back from the page's animated PNG: its
// size, each frame's size, time (in seconds, as a fraction) and disposal,
// and the first frame's RGBA pixels.
export function cursorPicture(page) {
  return page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById('cursor').src)).arrayBuffer());
    const view = new DataView(bytes.buffer);
    const found = { frames: [], idat: [] };
    for (let o = 8; o < bytes.length; ) {
      const length = view.getUint32(o);
      const type = String.fromCharCode(...bytes.subarray(o + 4, o + 8));
      const at = o + 8;
      if (type === 'IHDR') Object.assign(found, { width: view.getUint32(at), height: view.getUint32(at + 4), kind: bytes[at + 9] });
      if (type === 'acTL') Object.assign(found, { frameCount: view.getUint32(at), plays: view.getUint32(at + 4) });
      if (type === 'fcTL')
        found.frames.push({
          w: view.getUint32(at + 4),
          h: view.getUint32(at + 8),
          num: view.getUint16(at + 20),
          den: view.getUint16(at + 22),
          dispose: bytes[at + 24],
        });
      if (type === 'IDAT') found.idat.push(bytes.slice(at, at + length));
      o = at + length + 4;
    }
    const inflated = new Uint8Array(
      await new Response(new Blob(found.idat).stream().pipeThrough(new DecompressionStream('deflate'))).arrayBuffer(),
    );
    const pixels = [];
    const stride = 1 + found.width * 4;
    for (let y = 0; y < found.height; ++y) {
      if (inflated[y * stride] !== 0) throw new Error(`row ${y} is filtered`);
      pixels.push(...inflated.subarray(y * stride + 1, (y + 1) * stride));
    }
    delete found.idat;
    return { ...found, pixels };
  });
}
