// What a visitor does around a run in Chromium: Run again pressed in bursts,
// the keyboard on held and ended pages, long and bad address values, and
// what the end of a run says and offers.
// browser_test.sh sets SITE_DIR, DEMO_RECORD and CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { devices } from 'playwright-core';

import {
  bandShown,
  canvasColours,
  closePage,
  demos,
  differences,
  newPage,
  stateIs,
  useServedSite,
  waitForScreen,
} from './helpers.mjs';
import { readIndexedPng } from './png.mjs';

const recorder = process.env.DEMO_RECORD;

const site = useServedSite('visitor-test');

// A fresh context on a page, counting the runs it starts; errors the page
// reports fail closePage().
async function open(name, address, contextOptions = {}) {
  const opened = await newPage(site, contextOptions);
  const { page } = opened;
  await page.goto(`${site.base}/${name}.html${address}`);
  await page.waitForFunction(() => window.Module && Module.page);
  await page.evaluate(() => {
    window.runsStarted = 0;
    const setState = Module.page.setState;
    Module.page.setState = (state, detail) => {
      if (state === 'running') ++window.runsStarted;
      setState(state, detail);
    };
  });
  return opened;
}


const heapTop = (page) => page.evaluate(() => Module._page_heap_top());
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);

describe('around a run', () => {
  test('bursts of Run again, clicked or called, start one run', async () => {
    // An ended page, then a held one; each burst is one task's clicks and calls.
    const opened = await open('demo_a', '');
    const { page } = opened;
    await stateIs(page, 'running');
    await page.keyboard.press('Space');
    await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
    await page.keyboard.press('Escape');
    await stateIs(page, 'ended');
    const top = await heapTop(page);
    const burst = () =>
      page.evaluate(() => {
        window.runsStarted = 0;
        for (let i = 0; i < 20; ++i) document.getElementById('run-again').click();
        for (let i = 0; i < 5; ++i) demoPage.run.start();
      });
    for (let round = 0; round < 3; ++round) {
      await burst();
      await stateIs(page, 'running');
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.runsStarted), 1, `round ${round}: runs started`);
      assert.equal(await heapTop(page), top, 'the heap grew: another copy of the program runs');
      await page.keyboard.press('Space');
      await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band after Run again');
      await page.keyboard.press('Escape');
      await stateIs(page, 'ended');
    }
    await closePage(opened);

    const held = await open('demo_b', '#clock=1000&keys=space&passes=3');
    await stateIs(held.page, 'held', 30000);
    for (let round = 0; round < 3; ++round) {
      await held.page.evaluate(() => {
        window.runsStarted = 0;
        for (let i = 0; i < 20; ++i) document.getElementById('run-again').click();
      });
      await stateIs(held.page, 'held', 30000);
      await held.page.waitForTimeout(300);
      assert.equal(await held.page.evaluate(() => window.runsStarted), 1, `held, round ${round}: runs started`);
    }
    await closePage(held);
  });

  test('on held and ended pages Tab, Enter and Space work the page, with a visible focus', async () => {
    const opened = await open('demo_b', '#clock=1000&keys=space&passes=2');
    const { page } = opened;
    await stateIs(page, 'held', 30000);
    assert.equal(await focused(page), 'run-again');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'copy-link', 'Tab did not move to Copy link');
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(outline, 'solid', 'the focus is not shown');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'run-again');
    await page.keyboard.press('Enter');
    await stateIs(page, 'held', 30000);
    assert.equal(await page.evaluate(() => window.runsStarted), 1, 'Enter did not run again');
    await page.keyboard.press('Space');
    await stateIs(page, 'held', 30000);
    assert.equal(await page.evaluate(() => window.runsStarted), 2, 'Space did not run again');
    await closePage(opened);

    const ended = await open('demo_a', '');
    await stateIs(ended.page, 'running');
    await ended.page.keyboard.press('Space');
    await waitForScreen(ended.page, (c) => bandShown(c, demos[0].stripes), 'the band');
    await ended.page.keyboard.press('Escape');
    await stateIs(ended.page, 'ended');
    for (const want of ['copy-link', 'run-link', 'Both demos']) {
      await ended.page.keyboard.press('Tab');
      assert.equal(await focused(ended.page), want);
    }
    await ended.page.keyboard.press('Shift+Tab');
    await ended.page.keyboard.press('Shift+Tab');
    await ended.page.keyboard.press('Shift+Tab');
    assert.equal(await focused(ended.page), 'run-again');
    await ended.page.keyboard.press('Enter');
    await stateIs(ended.page, 'running');
    // The title page is back and waits for its Space: Enter did not reach it as a key.
    await ended.page.waitForTimeout(300);
    assert.equal(await ended.page.evaluate(() => document.body.dataset.screen), 'text');
    await closePage(ended);
  });

  test('a 150 KB key script plays as the recorder plays it', async () => {
    let script = 'space';
    for (let pass = 1; script.length < 150 * 1024; ++pass) script += ` ${pass % 40}:${[6, 4, 8, 2][pass % 4]}`;
    const file = join(site.work, 'long.keys');
    writeFileSync(file, script);
    const out = join(site.work, 'long');
    execFileSync(recorder, ['a', '--clock', '1000', '--keys-file', file, '--passes', '40', '--out', out], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const expected = readIndexedPng(join(out, 'pass-00039.png')).pixels;
    const opened = await open('demo_a', `#clock=1000&passes=40&keys=${encodeURIComponent(script)}`);
    await stateIs(opened.page, 'held', 60000);
    assert.equal(await opened.page.locator('#notice').isVisible(), false, 'the script was refused');
    const found = differences(await canvasColours(opened.page), expected);
    assert.equal(found.length, 0, `${found.length} pixels differ from the recorder's`);
    await closePage(opened);
  });

  const badValues = [
    // A 20 KB bad value: named once, cut.
    ['#keys=' + 'q'.repeat(20000), /^keys: unknown key name "q{60}\.\.\." \(20000 bytes\): the demo runs with no keys/],
    ['#clock=' + '7'.repeat(20000), /^clock takes a tick count from 0 to 1573039, not "7{60}\.\.\." \(20000 bytes\): the demo runs/],
    // A NUL or another control byte is part of the value, and refused.
    ['?clock=1000%00', /^clock takes a tick count from 0 to 1573039, not "1000\\x00": the demo runs on the real clock$/],
    ['#passes=5%007', /^passes takes a whole number from 0 to 100000000, not "5\\x007": the demo runs without stopping$/],
    ['#keys=space%00', /^keys: unknown key name "space\\x00": the demo runs/],
    ['#run=AQ%01', /^run takes a run as the page's links write it, not "AQ\\x01": the demo runs/],
  ];
  test('bad values are said once, short, and control bytes are refused', async () => {
    for (const [address, said] of badValues) {
      const opened = await open('demo_a', address);
      await stateIs(opened.page, 'running');
      const notice = await opened.page.locator('#notice').textContent();
      assert.ok(notice.length < 400, `${notice.length} characters said`);
      assert.match(notice, said);
      assert.ok(await opened.page.locator('#notice').isVisible());
      await closePage(opened);
    }
  });

  // Held as a finger rests, 60 to 85 ms, each through Chromium's input
  // pipeline; a tap must neither stall the frame loop nor reach the program
  // later than a key. Measured side by side, the keyboard is the floor.
  test('Pixel 7: taps on the pad are as prompt as keys', async () => {
    const { defaultBrowserType, ...emulation } = devices['Pixel 7'];
    const opened = await open('demo_a', '', emulation);
    const { page } = opened;
    await stateIs(page, 'running');
    await page.evaluate(() => {
      window.shown = [];
      window.latency = [];
      const showRows = Module.page.showRows;
      Module.page.showRows = (...args) => {
        window.shown.push(performance.now());
        showRows(...args);
      };
      const take = Module.page.takeKey;
      Module.page.takeKey = () => {
        const record = take();
        if (record && record.type === 'down') window.latency.push(performance.now() - record.time);
        return record;
      };
    });
    await page.getByRole('button', { name: 'Start' }).tap();
    await page.waitForFunction(() => document.body.dataset.screen === 'graphics');
    await page.waitForTimeout(300);
    const cdp = await page.context().newCDPSession(page);
    const right = await page.getByRole('button', { name: 'right', exact: true }).boundingBox();
    const point = { x: right.x + right.width / 2, y: right.y + right.height / 2 };
    const key = { key: '6', code: 'Numpad6', location: 3, windowsVirtualKeyCode: 102 };
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const measure = async (down, up) => {
      await page.evaluate(() => {
        window.shown = [];
        window.latency = [];
      });
      for (let i = 0; i < 8; ++i) {
        await down();
        await pause(60 + (25 * i) / 7);
        await up();
        await pause(250);
      }
      return page.evaluate(() => {
        const gaps = window.shown.slice(1).map((t, i) => t - window.shown[i]);
        const sorted = [...window.latency].sort((a, b) => a - b);
        return { gap: Math.max(...gaps), latency: sorted[sorted.length >> 1], keys: sorted.length };
      });
    };
    const touch = await measure(
      () => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] }),
      () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    );
    const keys = await measure(
      () => cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: '6', ...key }),
      () => cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key }),
    );
    await cdp.detach();
    const said = `touch ${JSON.stringify(touch)}, keys ${JSON.stringify(keys)}`;
    assert.equal(touch.keys, 8, said);
    assert.equal(keys.keys, 8, said);
    assert.ok(touch.gap <= Math.max(75, keys.gap + 10), `a tap stalled the frame loop: ${said}`);
    // The program takes its keys once a tick, so a press waits up to one
    // tick whichever way it comes: both halves' middle wait is within one,
    // where a stalled tap's took nearly two. (Their two middles differ by
    // chance by more than any fixed margin now and then.)
    const tickMs = 1000 / 18.2065;
    assert.ok(touch.latency <= tickMs + 10, `taps reach the program later than a tick: ${said}`);
    assert.ok(keys.latency <= tickMs + 10, `keys reach the program later than a tick: ${said}`);
    await closePage(opened);
  });

  // The browser's own hiding cannot be had headless; the page is told it is
  // hidden as a browser tells it.
  test('a hidden page sets no timers: the frame loop sleeps until the page shows', async () => {
    const opened = await open('demo_a', '');
    const { page } = opened;
    await stateIs(page, 'running');
    await page.keyboard.press('Space');
    await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
    const counts = () => page.evaluate(() => ({ ...window.counted }));
    await page.evaluate(() => {
      window.counted = { shows: 0, timeouts: 0 };
      // A frame's bands are put in one task: one show a frame.
      let inFrame = false;
      const showRows = Module.page.showRows;
      Module.page.showRows = (...args) => {
        if (!inFrame) {
          ++window.counted.shows;
          inFrame = true;
          queueMicrotask(() => {
            inFrame = false;
          });
        }
        showRows(...args);
      };
      const realSetTimeout = window.setTimeout;
      window.setTimeout = (...args) => {
        ++window.counted.timeouts;
        return realSetTimeout(...args);
      };
      window.pageHidden = false;
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.pageHidden });
    });
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        window.pageHidden = h;
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    await setHidden(true);
    await page.waitForTimeout(200);
    await page.evaluate(() => Object.assign(window.counted, { shows: 0, timeouts: 0 }));
    await page.waitForTimeout(1000);
    assert.deepEqual(await counts(), { shows: 0, timeouts: 0 }, 'the hidden page went on');
    await setHidden(false);
    await page.waitForTimeout(500);
    const shown = await counts();
    assert.ok(shown.shows >= 5, `${shown.shows} frames in 0.5 s once shown again`);
    await closePage(opened);
  });

  test('the end is said, with Copy link beside Run again and the recorder line folded away', async () => {
    const opened = await open('demo_a', '', { permissions: ['clipboard-read', 'clipboard-write'] });
    const { page } = opened;
    await stateIs(page, 'running');
    await page.keyboard.press('Space');
    await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
    await page.keyboard.press('Escape');
    await stateIs(page, 'ended');
    const status = page.getByRole('status');
    assert.equal(await status.textContent(), 'The demo ended.');
    assert.ok(await status.isVisible());
    const again = await page.getByRole('button', { name: 'Run again' }).boundingBox();
    const copy = await page.getByRole('button', { name: 'Copy link' }).boundingBox();
    assert.ok(Math.abs(again.y - copy.y) < 2 && copy.x > again.x, 'Copy link is not beside Run again');
    // Chromium here has no navigator.share, so no Share button.
    assert.equal(await page.getByRole('button', { name: 'Share' }).isVisible(), false);
    assert.equal(await page.locator('#recorder').isVisible(), false, 'the recorder line is not folded away');
    await page.getByText('The same run in demo_record').click();
    assert.match(await page.locator('#recorder').textContent(), /^demo_record a --clock [0-9]+ --keys 'space( [0-9]+:[a-z0-9]+)* [0-9]+:esc' --passes [0-9]+$/);
    assert.ok(await page.locator('#recorder').isVisible());

    await page.getByRole('button', { name: 'Copy link' }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('copied'));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'));
    assert.match(copied, /^http:\/\/127\.0\.0\.1:[0-9]+\/demo_a\.html#run=[A-Za-z0-9_-]+$/);
    await closePage(opened);
  });

  test('where the browser shares, Share offers the run\'s link', async () => {
    const context = await site.browser.newContext({ viewport: { width: 1024, height: 768 } });
    await context.addInitScript(() => {
      navigator.share = async (data) => {
        window.shared = data;
      };
    });
    const page = await context.newPage();
    await page.goto(`${site.base}/demo_b.html#clock=1000&keys=space&passes=2`);
    await stateIs(page, 'held', 30000);
    await page.getByRole('button', { name: 'Share' }).click();
    await page.waitForFunction(() => window.shared);
    const shared = await page.evaluate(() => window.shared);
    assert.equal(shared.url, await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'));
    assert.equal(shared.title, 'demo_b');
    await context.close();
  });
});
