// The page around the demos in Chromium: type-ahead while it loads, the
// address parameters, touch controls on emulated phones, gamepads, the link
// that replays a run, and how little the page does while it waits.
// browser_test.sh sets SITE_DIR, DEMO_RECORD and CHROMIUM; SCREENSHOT_DIR,
// when set, receives the phone screenshots.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { devices } from 'playwright-core';

import {
  assertTouchControl,
  bandShown,
  canvasColours,
  closePage,
  cursorPicture,
  demos,
  differences,
  newPage,
  pressKeypadDigit,
  spriteLeft,
  stateIs,
  useServedSite,
  wait,
  waitForScreen,
} from './helpers.mjs';
import { readIndexedPng } from './png.mjs';

const recorder = process.env.DEMO_RECORD;
const screenshotDir = process.env.SCREENSHOT_DIR;

const site = useServedSite('page-test');

async function goto(opened, name, query = '') {
  await opened.page.goto(`${site.base}/${name}.html${query}`);
  await stateIs(opened.page, 'running');
}

async function screenshot(page, name) {
  if (!screenshotDir) return;
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

function recordPass(letter, clock, keys, passes) {
  const out = join(site.work, `${letter}-${clock}-${passes}-${Math.random().toString(36).slice(2)}`);
  execFileSync(recorder, [letter, '--clock', String(clock), '--keys', keys, '--passes', String(passes), '--out', out], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  return readIndexedPng(join(out, `pass-${String(passes - 1).padStart(5, '0')}.png`)).pixels;
}

describe('the page', () => {
  test('a Space typed as the page loads leaves the title page, every time', async () => {
    for (const demo of demos) {
      for (const wasmDelayMs of [0, 0, 400, 400]) {
        const opened = await newPage(site);
        // A slow WebAssembly download: the Space is typed well before the
        // program exists.
        if (wasmDelayMs > 0)
          await opened.context.route('**/*.wasm', async (route) => {
            await new Promise((resolve) => setTimeout(resolve, wasmDelayMs));
            await route.continue();
          });
        await opened.page.goto(`${site.base}/${demo.name}.html`, { waitUntil: 'domcontentloaded' });
        await opened.page.keyboard.press('Space');
        if (wasmDelayMs > 0) {
          const state = await opened.page.evaluate(() => document.body.dataset.state);
          assert.equal(state, 'loading', 'the Space came after the program had loaded');
        }
        await waitForScreen(opened.page, (c) => bandShown(c, demo.stripes), `${demo.name}: the band`, 5000);
        await closePage(opened);
      }
    }
  });

  const badValues = [
    ['?clock=abc', 'clock takes a tick count from 0 to 1573039, not "abc": the demo runs on the real clock'],
    ['?clock=-5', 'clock takes a tick count from 0 to 1573039, not "-5": the demo runs on the real clock'],
    ['?clock=1573040', 'clock takes a tick count from 0 to 1573039, not "1573040": the demo runs on the real clock'],
    ['?passes=-1', 'passes takes a whole number from 0 to 100000000, not "-1": the demo runs without stopping'],
    ['?keys=space%203%3Abogus',
     'keys: unknown key name "bogus" for pass 3: the demo runs with no keys typed for it'],
    ['?clock=%3Cb%3E1%3C%2Fb%3E', 'clock takes a tick count from 0 to 1573039, not "<b>1</b>": the demo runs on the real clock'],
  ];
  test('bad address values are said in one line, and the demo runs', async () => {
    for (const [query, line] of badValues) {
      const opened = await newPage(site);
      await goto(opened, 'demo_a', query);
      const notice = opened.page.locator('#notice');
      assert.equal(await notice.textContent(), line, query);
      assert.ok(await notice.isVisible(), `${query}: the line is not shown`);
      assert.equal(await opened.page.locator('#notice b').count(), 0, `${query}: the value became markup`);
      await opened.page.keyboard.press('Space');
      await waitForScreen(opened.page, (c) => bandShown(c, demos[0].stripes), `${query}: the band`);
      await closePage(opened);
    }
    const opened = await newPage(site);
    await goto(opened, 'demo_a', '?clock=1000&passes=5&keys=space');
    assert.equal(await opened.page.locator('#notice').isVisible(), false, 'good values are said');
    await closePage(opened);
  });

  test('a held page says so, links its run and runs again', async () => {
    for (const [passes, said] of [
      [0, 'stopped after 0 passes — Run again'],
      [1, 'stopped after 1 pass — Run again'],
      [6, 'stopped after 6 passes — Run again'],
    ]) {
      const opened = await newPage(site);
      const { page } = opened;
      // keys= types the Space: no key is pressed here.
      await page.goto(`${site.base}/demo_b.html?clock=2000&keys=space&passes=${passes}`);
      await stateIs(page, 'held', 30000);
      assert.equal(await page.locator('#status').textContent(), said);
      const link = new URL(await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'));
      assert.equal(link.search, '', 'the link sends its run to the server');
      assert.match(link.hash, /^#run=[A-Za-z0-9_-]+$/);
      assert.equal(await page.locator('#recorder').textContent(),
                   `demo_record b --clock 2000 --keys 'space' --passes ${passes}`);
      const colours = await canvasColours(page);
      if (passes === 0) assert.ok(colours.every((c) => c === 0), 'after 0 passes the shown page is the blank one');
      else assert.equal(differences(colours, recordPass('b', 2000, 'space', passes)).length, 0, 'not the recorder\'s');
      await page.getByRole('button', { name: 'Run again' }).click();
      await stateIs(page, 'held', 30000);
      assert.equal(await page.locator('#status').textContent(), said);
      await closePage(opened);
    }
  });

  // Played on the real clock by keys, then Escape; the link's values replay
  // it in the page and in the recorder to the same last picture.
  // The key typed right after the title page's Space reaches the program
  // before the frame loop: a second Space in demo_a, and in demo_b a 6, which
  // demo_b holds from the pass that reads it, so a pass too late would leave
  // the sprite two pixels short in the replays.
  const plays = [
    { demo: demos[0], ahead: 'space', keys: [6, 6, 6, 8, 9, 9] },
    { demo: demos[1], ahead: '6', keys: [2, 4] },
  ];
  for (const { demo, ahead, keys } of plays) {
    test(`${demo.name}: a run's link replays it in the page and in the recorder`, async () => {
      const opened = await newPage(site);
      const { page } = opened;
      await goto(opened, demo.name);
      // Keeps a copy of each graphics picture shown; the last is the run's end.
      await page.evaluate(() => {
        const kept = document.createElement('canvas');
        kept.width = 640;
        kept.height = 350;
        window.keptPicture = kept;
        // A frame's bands are put in one task: the picture is kept once a frame.
        let queued = false;
        const showRows = Module.page.showRows;
        Module.page.showRows = (...args) => {
          showRows(...args);
          if (queued) return;
          queued = true;
          queueMicrotask(() => {
            queued = false;
            if (document.body.dataset.screen === 'graphics') kept.getContext('2d').drawImage(Module.page.picture, 0, 0);
          });
        };
      });
      // Both keys in one task, so both wait in the page's queue for the
      // title page's next poll, however quickly the program runs.
      await page.evaluate((ahead) => {
        const [code, key] = ahead === 'space' ? ['Space', ' '] : ['Digit' + ahead, ahead];
        for (const [c, k] of [['Space', ' '], [code, key]]) {
          window.dispatchEvent(new KeyboardEvent('keydown', { code: c, key: k }));
          window.dispatchEvent(new KeyboardEvent('keyup', { code: c, key: k }));
        }
      }, ahead);
      await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the band');
      for (const digit of keys) {
        await pressKeypadDigit(page, digit);
        await page.waitForTimeout(120);
      }
      await page.keyboard.press('Escape');
      await stateIs(page, 'ended');
      const last = await canvasColours(page, 'window.keptPicture');
      const href = await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href');
      const recorderLine = await page.locator('#recorder').textContent();
      await closePage(opened);

      const [, clock, script, passesText] =
        recorderLine.match(new RegExp(`^demo_record ${demo.letter} --clock ([0-9]+) --keys '([^']*)' --passes ([0-9]+)$`)) ?? [];
      const passes = Number(passesText);
      assert.match(script ?? '', new RegExp(`^space 0:${ahead}( [0-9]+:[0-9])+ [0-9]+:esc$`), `the line ${recorderLine}`);
      // The run is in the fragment: the server sees the page's path only.
      const link = new URL(href);
      assert.equal(link.search, '');
      assert.match(link.hash, /^#run=[A-Za-z0-9_-]+$/);

      const replay = await newPage(site);
      const asked = [];
      replay.page.on('request', (request) => asked.push(request.url()));
      await replay.page.goto(href);
      await stateIs(replay.page, 'held', 60000);
      const replayed = await canvasColours(replay.page);
      const found = differences(replayed, last);
      assert.equal(found.length, 0, `the replay differs in ${found.length} pixels, the first at ${found[0]}`);
      assert.equal(await replay.page.getByRole('link', { name: 'Link to this run' }).getAttribute('href'), href,
                   'the replay links another run');
      for (const url of asked) assert.ok(!url.includes('#') && url.length <= 200, `the page asked for ${url}`);
      await closePage(replay);

      const recorded = differences(recordPass(demo.letter, clock, script, passes), last);
      assert.equal(recorded.length, 0, `the recorder differs in ${recorded.length} pixels, the first at ${recorded[0]}`);
    });
  }

  // Touch only: Chromium's phone emulation, portrait and landscape.
  const phones = [
    { device: 'Pixel 7', demo: demos[0] },
    { device: 'Pixel 7 landscape', demo: demos[1] },
    { device: 'iPhone 13', demo: demos[1] },
    { device: 'iPhone 13 landscape', demo: demos[0] },
  ];
  for (const { device, demo } of phones) {
    test(`${device}: ${demo.name} played by touch from the title page to Run again`, async () => {
      const { defaultBrowserType, ...emulation } = devices[device];
      const opened = await newPage(site, emulation);
      const { page } = opened;
      await goto(opened, demo.name);
      const shot = device.replace(/ /g, '_') + '-' + demo.name;
      const viewport = emulation.viewport;

      // Every control a real button, 48 CSS pixels or more, clear of the
      // screen and inside the window.
      const checkButtons = async (names) => {
        const screenBox = await page.locator('#screen').boundingBox();
        assert.ok(screenBox.width * 3 - screenBox.height * 4 <= 4, 'the screen is not 4:3');
        for (const name of names)
          assertTouchControl(await page.getByRole('button', { name, exact: true }).boundingBox(), screenBox, viewport, name);
        return screenBox;
      };
      const titleScreen = await checkButtons(['Start']);
      // The screen takes what the controls leave of the window's width or height.
      const portrait = viewport.height > viewport.width;
      if (portrait) assert.ok(titleScreen.width >= viewport.width - 2, 'the screen is narrower than the window');
      else assert.ok(titleScreen.height >= viewport.height - 2, 'the screen is lower than the window');
      assert.ok(await page.getByText('Tap the screen or Start').isVisible(), 'no touch hint');
      await screenshot(page, `${shot}-title`);

      // A double tap does not zoom; a tap is the Space bar.
      const cdp = await page.context().newCDPSession(page);
      const centre = { x: titleScreen.x + titleScreen.width / 2, y: titleScreen.y + titleScreen.height / 2 };
      await page.touchscreen.tap(centre.x, centre.y);
      await page.touchscreen.tap(centre.x, centre.y);
      await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the band');
      assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'the page zoomed');
      assert.equal(await page.evaluate(() => String(window.getSelection())), '', 'a touch selected text');

      const directions = ['up left', 'up', 'up right', 'left', 'right', 'down left', 'down', 'down right', 'End (Esc)'];
      await checkButtons(directions);
      await screenshot(page, `${shot}-pad`);

      // Held down, the right button moves the sprite right.
      const before = spriteLeft(await canvasColours(page), demo.sprite);
      const right = await page.getByRole('button', { name: 'right', exact: true }).boundingBox();
      const point = { x: right.x + right.width / 2, y: right.y + right.height / 2 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await page.waitForTimeout(1200);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      // demo_a moves 2 pixels a key read: the press and its repeats, the
      // first after 500 ms, then 10.9 a second.
      const least = demo.letter === 'a' ? before + 2 * 4 : before + 1;
      await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) >= least, 'the sprite to move right');
      await cdp.detach();

      await page.getByRole('button', { name: 'End (Esc)' }).tap();
      await stateIs(page, 'ended');
      await checkButtons(['Run again']);
      await screenshot(page, `${shot}-ended`);
      await page.getByRole('button', { name: 'Run again' }).tap();
      await stateIs(page, 'running');
      await page.getByRole('button', { name: 'Start' }).tap();
      await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the band after Run again');
      assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'the page zoomed');
      await closePage(opened);
    });
  }

  // A page listens for gamepads (which has Chromium poll the devices) only
  // once it is clicked or tapped, or from the start where a gamepad was seen
  // before; keys typed are a keyboard's.
  test('a page listens for gamepads once clicked, or where one was seen before', async () => {
    const watch = () => {
      window.gamepadListeners = 0;
      const add = EventTarget.prototype.addEventListener;
      EventTarget.prototype.addEventListener = function (type, ...rest) {
        if (type === 'gamepadconnected' || type === 'gamepaddisconnected') ++window.gamepadListeners;
        return add.call(this, type, ...rest);
      };
    };
    const opened = await newPage(site, {}, watch);
    const { page } = opened;
    await goto(opened, 'demo_b');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.gamepadListeners), 0, 'a fresh page listens for gamepads');
    await page.keyboard.press('Space');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.gamepadListeners), 0, 'typing has the page listen for gamepads');
    await page.mouse.click(5, 5);
    assert.equal(await page.evaluate(() => window.gamepadListeners), 1, 'a clicked page does not listen for gamepads');
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    await page.reload();
    await stateIs(page, 'running');
    assert.equal(await page.evaluate(() => window.gamepadListeners), 1, 'the gamepad seen before is not listened for');
    await closePage(opened);
  });

  test('a gamepad starts, steers with d-pad and stick, and ends the demo', async () => {
    const opened = await newPage(site, {}, () => {
      // A gamepad was seen here before, so the page listens from the start.
      localStorage.setItem('demo-page-gamepad-seen', '1');
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.testPad = { index: 0, id: 'scripted', connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons };
      navigator.getGamepads = () => [window.testPad, null, null, null];
    });
    const { page } = opened;
    const demo = demos[1];
    await goto(opened, demo.name);
    const setPad = (change) => page.evaluate(change);
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    await setPad(() => (window.testPad.buttons[0].pressed = true)); // A
    const running = await waitForScreen(page, (c) => bandShown(c, demo.stripes), 'the band');
    await setPad(() => (window.testPad.buttons[0].pressed = false));
    const start = spriteLeft(running, demo.sprite);
    await setPad(() => (window.testPad.buttons[15].pressed = true)); // d-pad right
    await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) >= start + 20, 'the sprite to go right');
    await setPad(() => (window.testPad.buttons[15].pressed = false));
    const turned = spriteLeft(await canvasColours(page), demo.sprite);
    await setPad(() => (window.testPad.axes[0] = -1)); // the stick to the left
    await waitForScreen(page, (c) => spriteLeft(c, demo.sprite) <= turned - 20, 'the sprite to go left');
    await setPad(() => (window.testPad.axes[0] = 0));
    await setPad(() => (window.testPad.buttons[1].pressed = true)); // B
    await stateIs(page, 'ended');
    await closePage(opened);
  });

  test('the title page sleeps through the blinks, a blink draws nothing, memory stays put', async () => {
    const opened = await newPage(site, {}, () => {
      const RealImageData = window.ImageData;
      window.counted = { imageData: 0, timeouts: 0, puts: 0 };
      window.ImageData = class extends RealImageData {
        constructor(...args) {
          super(...args);
          ++window.counted.imageData;
        }
      };
      const realSetTimeout = window.setTimeout;
      window.setTimeout = (...args) => {
        ++window.counted.timeouts;
        return realSetTimeout(...args);
      };
      // The screen draws through its OffscreenCanvas where there is one.
      for (const context of [CanvasRenderingContext2D, window.OffscreenCanvasRenderingContext2D].filter(Boolean))
        for (const name of ['putImageData', 'drawImage']) {
          const real = context.prototype[name];
          context.prototype[name] = function (...args) {
            ++window.counted.puts;
            return real.apply(this, args);
          };
        }
    });
    const { page } = opened;
    await goto(opened, 'demo_a');
    // Each time the program shows or hides the cursor.
    await page.evaluate(() => {
      const show = Module.page.showCursor;
      window.counted.shows = 0;
      Module.page.showCursor = (on) => {
        ++window.counted.shows;
        show(on);
      };
    });
    await page.waitForTimeout(500);
    await page.evaluate(() => Object.assign(window.counted, { timeouts: 0, puts: 0, shows: 0 }));
    // The cursor's box on the screen, sampled while the program sleeps.
    const box = await page.locator('#cursor').boundingBox();
    const seen = [];
    const started = Date.now();
    while (Date.now() - started < 2000) {
      const shot = await page.screenshot({ clip: { x: box.x, y: box.y, width: box.width, height: box.height } });
      seen.push(shot.toString('base64'));
      await page.waitForTimeout(20);
    }
    const idle = await page.evaluate(() => window.counted);
    // The cursor blinks by itself: the program neither wakes nor draws for it.
    assert.ok(new Set(seen).size >= 2, `the cursor did not blink: ${new Set(seen).size} looks in ${seen.length} shots`);
    assert.equal(idle.shows, 0, 'the program showed or hid the cursor on the title page');
    assert.ok(idle.timeouts <= 2, `${idle.timeouts} timeouts on the title page in 2 s`);
    assert.equal(idle.puts, 0, 'a blink drew on a canvas');
    // On for the cursor's half period, then clear for as long, for ever.
    const blink = await cursorPicture(page);
    assert.deepEqual(
      { frameCount: blink.frameCount, plays: blink.plays, kind: blink.kind },
      { frameCount: 2, plays: 0, kind: 6 },
    );
    for (const f of blink.frames) assert.ok(f.num / f.den > 0.125 && f.num / f.den < 0.14, JSON.stringify(f));
    assert.deepEqual(blink.frames.map((f) => [f.dispose]), [[1], [1]]);
    assert.deepEqual([blink.frames[0].w, blink.frames[0].h], [blink.width, blink.height]);

    const memory = () => page.evaluate(() => [Module._page_heap_top(), Module._page_memory_bytes()]);
    const imageDatas = () => page.evaluate(() => window.counted.imageData);
    // Animates with keys; no ImageData is made once the animation runs.
    const play = async () => {
      await page.keyboard.press('Space');
      await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
      const made = await imageDatas();
      for (let i = 0; i < 20; ++i) {
        await pressKeypadDigit(page, [6, 4, 8, 2][i % 4]);
        await page.waitForTimeout(100);
      }
      assert.equal(await imageDatas(), made, 'ImageData made while animating');
    };
    await play();
    // The program's own 4 MiB, grown once for the screen at the canvas's size.
    const [heapTop, memoryBytes] = await memory();
    assert.ok(memoryBytes <= 4 * 1024 * 1024 + 1280 * 960 * 4 + 1024 * 1024, `${memoryBytes} bytes of memory`);
    for (let run = 0; run < 3; ++run) {
      await page.keyboard.press('Escape');
      await stateIs(page, 'ended');
      await page.getByRole('button', { name: 'Run again' }).click();
      await stateIs(page, 'running');
      await play();
      assert.deepEqual(await memory(), [heapTop, memoryBytes], 'the heap or the memory grew');
    }
    await closePage(opened);
  });

  // The screen canvas holds the picture spread by the window's rule, pixel
  // for pixel, and the cursor's cell laid over it is that rule's spread of the
  // picture with the cursor in it, at sizes that scale by whole and by broken
  // numbers.
  test('the screen and the cursor over it are spread as the window spreads them', async () => {
    // The last: a browser without OffscreenCanvas puts on the canvas itself.
    const noOffscreen = () => delete window.OffscreenCanvasRenderingContext2D;
    for (const [viewport, initScript] of [
      [{ width: 1024, height: 768 }],
      [{ width: 1280, height: 960 }],
      [{ width: 777, height: 555 }],
      [{ width: 1280, height: 960 }, noOffscreen],
    ]) {
      const opened = await newPage(site, { viewport }, initScript);
      const { page } = opened;
      await goto(opened, 'demo_a');
      const found = await page.evaluate((blink) => {
        // The rule, one pixel at a time: page lines under each output line's
        // two edges, mixed by the second one's share in 256ths; columns
        // first, then rows, each channel rounded down.
        function spreadAt(i, outLength, inLength) {
          const top = i * inLength;
          const bottom = top + inLength;
          const a = Math.floor(top / outLength);
          const b = Math.floor((bottom - 1) / outLength);
          if (a === b) return [a, a, 0];
          const inA = (a + 1) * outLength - top;
          const inB = bottom - b * outLength;
          const share = Math.floor((inB * 512 + (inA + inB)) / ((inA + inB) * 2));
          if (share <= 0) return [a, a, 0];
          if (share >= 256) return [b, b, 0];
          return [a, b, share];
        }
        const mix = (p, q, share) => p.map((c, i) => Math.floor((c * (256 - share) + q[i] * share) / 256));
        function spread(rgba, x, y, w, h) {
          let bw = w;
          let bh = h;
          if (w * 3 > h * 4) bw = Math.round((h * 4) / 3);
          else bh = Math.round((w * 3) / 4);
          const bx = Math.floor((w - bw) / 2);
          const by = Math.floor((h - bh) / 2);
          const at = (px, py) => Array.from(rgba.subarray((py * 640 + px) * 4, (py * 640 + px) * 4 + 3));
          if (x < bx || y < by || x >= bx + bw || y >= by + bh) return [0, 0, 0];
          const [ca, cb, cs] = spreadAt(x - bx, bw, 640);
          const [ra, rb, rs] = spreadAt(y - by, bh, 350);
          return mix(mix(at(ca, ra), at(cb, ra), cs), mix(at(ca, rb), at(cb, rb), cs), rs);
        }
        const screen = document.getElementById('screen');
        const cursor = document.getElementById('cursor');
        const withCursor = document.createElement('canvas');
        withCursor.width = 640;
        withCursor.height = 350;
        const context = withCursor.getContext('2d');
        context.drawImage(Module.page.picture, 0, 0);
        const plain = context.getImageData(0, 0, 640, 350).data;
        // The cursor: the two light grey rows at the foot of row 25, column 1.
        context.fillStyle = '#aaaaaa';
        context.fillRect(0, 24 * 14 + 11, 8, 2);
        const cursored = context.getImageData(0, 0, 640, 350).data;

        const shownImage = demoPage.screen.shownPixels();
        const shown = shownImage.data;
        let screenDiffering = 0;
        for (let y = 0; y < shownImage.height; ++y)
          for (let x = 0; x < shownImage.width; ++x) {
            const want = spread(plain, x, y, shownImage.width, shownImage.height);
            const i = (y * shownImage.width + x) * 4;
            if (want.some((c, k) => c !== shown[i + k])) ++screenDiffering;
          }

        const ratio = window.devicePixelRatio;
        const box = screen.getBoundingClientRect();
        const over = cursor.getBoundingClientRect();
        const left = Math.round((over.left - box.left) * ratio);
        const top = Math.round((over.top - box.top) * ratio);
        const laid = blink.pixels;
        let cursorDiffering = 0;
        let cursorPixels = 0;
        for (let y = 0; y < blink.height; ++y)
          for (let x = 0; x < blink.width; ++x) {
            const want = spread(cursored, left + x, top + y, shownImage.width, shownImage.height);
            const i = (y * blink.width + x) * 4;
            if (want.some((c, k) => c !== laid[i + k]) || laid[i + 3] !== 255) ++cursorDiffering;
            if (want.some((c) => c !== 0)) ++cursorPixels;
          }
        const size = [Math.round(over.width * ratio), Math.round(over.height * ratio)];
        return { screenDiffering, cursorDiffering, cursorPixels, bottom: top + blink.height, height: shownImage.height, left, size, picture: [blink.width, blink.height] };
      }, await cursorPicture(page));
      const what = `${JSON.stringify(viewport)}${initScript ? ' without OffscreenCanvas' : ''}: ${JSON.stringify(found)}`;
      assert.ok(found.cursorPixels > 0 && found.bottom === found.height && found.left === 0, `the cursor's cell is not at the foot: ${what}`);
      assert.equal(found.screenDiffering, 0, `screen pixels off the rule, ${what}`);
      assert.equal(found.cursorDiffering, 0, `cursor pixels off the rule, ${what}`);
      assert.deepEqual(found.size, found.picture, `the cursor is laid over at another size: ${what}`);
      // What the window shows is what the page put: the screen in a
      // screenshot, above the hint line, pixel for pixel.
      const box = await page.locator('#screen').boundingBox();
      if (Number.isInteger(box.x) && Number.isInteger(box.y)) {
        const clip = { x: box.x, y: box.y, width: box.width, height: Math.floor(box.height * 0.8) };
        const shot = (await page.screenshot({ clip })).toString('base64');
        const seen = await page.evaluate(async (shot) => {
          const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(shot), (c) => c.charCodeAt(0))]));
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext('2d');
          context.drawImage(bitmap, 0, 0);
          const looked = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
          const shown = demoPage.screen.shownPixels();
          let differing = 0;
          for (let y = 0; y < bitmap.height; ++y)
            for (let x = 0; x < bitmap.width; ++x) {
              const i = (y * bitmap.width + x) * 4;
              const j = (y * shown.width + x) * 4;
              if ([0, 1, 2].some((k) => looked[i + k] !== shown.data[j + k])) ++differing;
            }
          return { differing, size: [bitmap.width, bitmap.height] };
        }, shot);
        assert.equal(seen.differing, 0, `the window shows other pixels than the page put: ${JSON.stringify(seen)}`);
      }
      await closePage(opened);
    }
  });

  test('hints and access: a heading, a key legend, link contrast, phones named on the index', async () => {
    const opened = await newPage(site);
    const { page } = opened;
    await goto(opened, 'demo_a');
    assert.equal(await page.getByRole('heading', { level: 1 }).count(), 1);
    assert.ok(await page.getByText('Esc ends').isVisible(), 'no key legend on the title page');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.body.dataset.screen === 'graphics', null, wait);
    await page.keyboard.press('Escape');
    await stateIs(page, 'ended');
    const colours = await page.$$eval('#controls a', (as) => as.map((a) => getComputedStyle(a).color));
    // Relative luminance against the black page, as WCAG computes it.
    for (const colour of colours) {
      const [r, g, b] = colour.match(/[0-9]+/g).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      const contrast = (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
      assert.ok(contrast >= 4.5, `${colour} on black is ${contrast.toFixed(2)}:1`);
    }
    await page.goto(`${site.base}/`);
    assert.match(await page.locator('body').textContent(), /phones? .*touch|touch.*phones?/i);
    await closePage(opened);
  });
});
