// Saving, sharing and scrubbing a run in Chromium, against the headless
// recorder: Save GIF's file is demo_record --gif's byte for byte, Save
// picture's pixels are the recorder's last pass, a run's link seeks and steps
// to the recorder's pictures, and Play from here continues a run whose link
// replays it all.
// browser_test.sh sets SITE_DIR, DEMO_RECORD and CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { devices } from 'playwright-core';

import {
  assertTouchControl,
  bandShown,
  canvasColours,
  closePage,
  demos,
  differences,
  height,
  newPage,
  palette,
  pressKeypadDigit,
  spriteLeft,
  stateIs,
  useServedSite,
  waitForScreen,
  width,
} from './helpers.mjs';
import { readIndexedPng } from './png.mjs';

const recorder = process.env.DEMO_RECORD;
const screenshotDir = process.env.SCREENSHOT_DIR;

const site = useServedSite('web-save-test');

async function open(address, contextOptions = {}, initScript = null) {
  const opened = await newPage(site, { acceptDownloads: true, ...contextOptions }, initScript);
  await opened.page.goto(`${site.base}/${address}`);
  return opened;
}


// The recorder's files for a line the page wrote, with more options.
function recordLine(line, name, ...more) {
  const [, letter, clock, script, passes] =
    line.match(/^demo_record ([ab]) --clock ([0-9]+) --keys '([^']*)' --passes ([0-9]+)$/) ?? [];
  assert.ok(letter, `the recorder line ${line}`);
  const out = join(site.work, name);
  execFileSync(recorder, [letter, '--clock', clock, '--keys', script, '--passes', passes, ...more], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  return { out, script, passes: Number(passes) };
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.click(button)]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// A PNG's size and the colour number at each page pixel's centre, decoded
// by the browser.
function pageCentres(page, bytes) {
  return page.evaluate(
    async ({ base64, palette, width, height }) => {
      const blob = new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' });
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const numbers = new Map(palette.map((rgb, n) => [rgb, n]));
      const centres = [];
      for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
          const cx = Math.floor(((x + 0.5) * bitmap.width) / width);
          const cy = Math.floor(((y + 0.5) * bitmap.height) / height);
          const i = 4 * (cy * bitmap.width + cx);
          centres.push(numbers.get((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) ?? 255);
        }
      return { w: bitmap.width, h: bitmap.height, centres };
    },
    { base64: bytes.toString('base64'), palette, width, height },
  );
}

const passPicture = (dir, pass) => readIndexedPng(join(dir, `pass-${String(pass).padStart(5, '0')}.png`)).pixels;

// A keyboard run of demo_a on a fixed clock, ended with Escape: its recorder
// line and the run's link.
async function keyboardRun(opened) {
  const { page } = opened;
  await stateIs(page, 'running');
  await page.keyboard.press('Space');
  await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
  for (const digit of [6, 6, 9, 2]) {
    await pressKeypadDigit(page, digit);
    await page.waitForTimeout(150);
  }
  await page.waitForTimeout(300);
  await page.keyboard.press('Escape');
  await stateIs(page, 'ended');
  return {
    line: await page.locator('#recorder').textContent(),
    href: await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'),
  };
}

describe('saving and scrubbing a run', () => {
  test('after a keyboard run, Save GIF is the recorder\'s GIF, Save picture its last pass, Copy link the link', async () => {
    const opened = await open('demo_a.html#clock=1000', { permissions: ['clipboard-read', 'clipboard-write'] });
    const { page } = opened;
    const { line, href } = await keyboardRun(opened);

    const gif = await downloaded(page, '#save-gif');
    const expectedGif = join(site.work, 'run.gif');
    const { passes } = recordLine(line, 'gif', '--gif', expectedGif);
    assert.match(gif.name, /\.gif$/);
    assert.ok(gif.bytes.length > 10000, `a GIF of ${gif.bytes.length} bytes`);
    assert.ok(gif.bytes.equals(readFileSync(expectedGif)), 'the page\'s GIF is not the recorder\'s, byte for byte');
    assert.equal(await page.locator('#gif-progress').isVisible(), false, 'the progress stays after the GIF is made');

    const picture = await downloaded(page, '#save-picture');
    const { out } = recordLine(line, 'picture', '--out', join(site.work, 'picture'));
    const expected = passPicture(out, passes - 1);
    const { w, h, centres } = await pageCentres(page, picture.bytes);
    assert.deepEqual([w, h], [1280, 960]);
    const wrong = differences(centres, expected).length;
    assert.ok(wrong <= 0.005 * width * height, `${wrong} page pixel centres differ from the recorder's last pass`);

    await page.getByRole('button', { name: 'Copy link' }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('copied'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), href);
    await closePage(opened);
  });

  test('a run longer than a minute gives its GIF\'s last minute, as the recorder\'s --from', async () => {
    // A short run's link, continued from pass 1200: the passes before it run
    // at once, then Escape ends it.
    const short = await open('demo_b.html#clock=4000&passes=2&keys=space');
    await stateIs(short.page, 'held', 30000);
    const href = await short.page.getByRole('link', { name: 'Link to this run' }).getAttribute('href');
    await closePage(short);
    const opened = await open(`demo_b.html${new URL(href).hash}&from=1200`);
    const { page } = opened;
    await stateIs(page, 'running');
    await page.waitForFunction(() => document.body.dataset.screen === 'graphics', null, { timeout: 30000 });
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');
    await stateIs(page, 'ended');
    const line = await page.locator('#recorder').textContent();
    const passes = Number(line.match(/--passes ([0-9]+)$/)[1]);
    assert.ok(passes >= 1200, `${passes} passes`);
    const from = passes - 1092;
    assert.equal(await page.locator('#gif-note').textContent(), `The GIF holds the last minute, from pass ${from}.`);
    const gif = await downloaded(page, '#save-gif');
    const expectedGif = join(site.work, 'minute.gif');
    recordLine(line, 'minute', '--from', String(from), '--gif', expectedGif);
    assert.ok(gif.bytes.equals(readFileSync(expectedGif)), 'the last minute\'s GIF is not the recorder\'s --from');
    await closePage(opened);
  });

  test('on a run\'s link: Pause, the slider, Step, the keys, speed and Play from here', async () => {
    const first = await open('demo_a.html#clock=1000');
    const { line, href } = await keyboardRun(first);
    await closePage(first);
    const { out, passes } = recordLine(line, 'scrub', '--out', join(site.work, 'scrub'));

    const opened = await open(href.replace(/^http:\/\/[^/]+\//, ''));
    const { page } = opened;
    const scrubber = page.getByRole('group', { name: 'the run\'s passes' });
    await scrubber.waitFor();
    const slider = page.getByRole('slider', { name: 'pass' });
    assert.equal(await slider.getAttribute('max'), String(passes - 1));
    await page.getByRole('button', { name: 'Pause' }).click();
    const shows = async (pass, what) => {
      const found = differences(await canvasColours(page), passPicture(out, pass));
      assert.equal(found.length, 0, `${what}: ${found.length} pixels differ from pass-${pass}.png, the first at ${found[0]}`);
      assert.match(await page.locator('#seek-label').textContent(), new RegExp(`^pass ${pass} of ${passes - 1} · 0:0`));
    };
    await slider.fill('10');
    await shows(10, 'the slider at 10');
    await page.getByRole('button', { name: 'Step' }).click();
    await shows(11, 'Step');
    // The canvas, spread at its size, has the pass's colours at each page
    // pixel's centre.
    const canvas = await page.evaluate(() => {
      const shown = demoPage.screen.shownPixels();
      const copy = document.createElement('canvas');
      copy.width = shown.width;
      copy.height = shown.height;
      copy.getContext('2d').putImageData(shown, 0, 0);
      return copy.toDataURL('image/png').split(',')[1];
    });
    const { centres } = await pageCentres(page, Buffer.from(canvas, 'base64'));
    const wrong = differences(centres, passPicture(out, 11)).length;
    assert.ok(wrong <= 0.005 * width * height, `the canvas: ${wrong} page pixel centres differ from pass 11`);

    // Keys work the controls and never reach the run.
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('ArrowRight');
    await shows(12, 'the right arrow');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await shows(10, 'the left arrow twice');
    await page.keyboard.press('End');
    await shows(passes - 1, 'End');
    await page.keyboard.press('Home');
    await shows(0, 'Home');
    await page.keyboard.press('Space');
    assert.equal(await page.getByRole('button', { name: 'Pause' }).isVisible(), true, 'Space did not play');
    await page.selectOption('#speed', '4');
    await page.waitForFunction((last) => Number(document.getElementById('seek').value) === last, passes - 1, { timeout: 20000 });
    await shows(passes - 1, 'played at 4x to the end');
    await stateIs(page, 'held', 30000);
    assert.equal(await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'), href,
                 'keys on the scrubber reached the run');

    // Play from here at pass 10: the run's first passes, then the visitor's keys.
    await page.keyboard.press('Home');
    await slider.fill('10');
    await page.getByRole('button', { name: 'Play from here' }).click();
    await stateIs(page, 'running');
    await page.waitForFunction(() => document.body.dataset.screen === 'graphics');
    assert.equal(await scrubber.isVisible(), false, 'the scrubber stays on a live run');
    const continued = await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
    const before = spriteLeft(continued, demos[0].sprite);
    for (let i = 0; i < 3; ++i) {
      await pressKeypadDigit(page, 4);
      await page.waitForTimeout(150);
    }
    await waitForScreen(page, (c) => spriteLeft(c, demos[0].sprite) <= before - 6, 'the sprite to move left');
    await page.keyboard.press('Escape');
    await stateIs(page, 'ended');
    const own = await page.locator('#recorder').textContent();
    await closePage(opened);

    // The continued run's link replays the start of the first run and then
    // the visitor's keys.
    const replay = recordLine(own, 'continued', '--out', join(site.work, 'continued'));
    assert.ok(replay.script.startsWith(line.match(/--keys '([^']*?)( [0-9]+:esc)?'/)[1].split(' ').filter((k) => k === 'space' || Number(k.split(':')[0]) <= 10).join(' ')),
              `${replay.script} does not begin as the first run's keys`);
    for (const pass of [5, 10])
      assert.equal(differences(passPicture(replay.out, pass), passPicture(out, pass)).length, 0, `pass ${pass} of the continued run`);
    assert.match(replay.script, /( [0-9]+:4){3} [0-9]+:esc$/, `the visitor's keys are not in ${replay.script}`);
  });

  test('where the share sheet takes files, Share gives it the picture, then the GIF, with the link', async () => {
    const opened = await open('demo_b.html#clock=1000&keys=space&passes=20', {}, () => {
      navigator.canShare = (data) => Array.isArray(data.files) && data.files.every((f) => /^image\/(png|gif)$/.test(f.type));
      navigator.share = async (data) => {
        window.shared = { url: data.url, files: (data.files || []).map((f) => [f.name, f.type, f.size]) };
      };
    });
    const { page } = opened;
    await stateIs(page, 'held', 30000);
    const href = await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href');
    const share = async () => {
      await page.evaluate(() => (window.shared = null));
      await page.getByRole('button', { name: 'Share' }).click();
      await page.waitForFunction(() => window.shared);
      return page.evaluate(() => window.shared);
    };
    // The picture is made as the page is held, so Share answers the tap at once.
    await page.waitForTimeout(500);
    let shared = await share();
    assert.equal(shared.url, href);
    assert.deepEqual(shared.files.map(([name, type]) => [name, type]), [['demo_b-pass-00019.png', 'image/png']]);
    await downloaded(page, '#save-gif');
    shared = await share();
    assert.equal(shared.url, href);
    assert.deepEqual(shared.files.map(([, type]) => type), ['image/gif']);
    assert.ok(shared.files[0][2] > 10000, 'an empty GIF');
    await closePage(opened);
  });

  // Touch only: the saves and the scrubber on emulated phones, portrait and landscape.
  for (const device of ['Pixel 7', 'Pixel 7 landscape', 'iPhone 13 landscape']) {
    test(`${device}: the saves and the scrubber by touch, 48 px and clear of the screen`, async () => {
      const { defaultBrowserType, ...emulated } = devices[device];
      const opened = await open('demo_a.html#clock=1000&keys=space%205:6&passes=30', emulated);
      const { page } = opened;
      const viewport = page.viewportSize();
      const shot = device.replace(/ /g, '-').toLowerCase();
      const checkControls = async (selectors) => {
        const screenBox = await page.locator('#screen').boundingBox();
        for (const selector of selectors)
          assertTouchControl(await page.locator(selector).boundingBox(), screenBox, viewport, selector);
      };
      const keep = async (name) => {
        if (!screenshotDir) return;
        mkdirSync(screenshotDir, { recursive: true });
        await page.screenshot({ path: join(screenshotDir, `${shot}-${name}.png`) });
      };
      await stateIs(page, 'held', 30000);
      await checkControls(['#save-gif', '#save-picture', '#run-again', '#copy-link']);
      await keep('saves');

      const href = await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href');
      await page.goto('about:blank');
      await page.goto(href);
      await page.locator('#scrubber').waitFor();
      assert.equal(await page.locator('#pad').isVisible(), false, 'the pad shows on a run\'s link');
      await page.getByRole('button', { name: 'Pause' }).tap();
      const pass = Number(await page.locator('#seek').inputValue());
      await page.getByRole('button', { name: 'Step' }).tap();
      assert.match(await page.locator('#seek-label').textContent(), new RegExp(`^pass ${pass + 1} of 29`));
      await checkControls(['#play-pause', '#step', '#speed', '#seek', '#play-here', '#save-gif', '#save-picture']);
      assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'the page zoomed');
      await keep('scrubber');
      await closePage(opened);
    });
  }
});
