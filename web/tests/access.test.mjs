// Access in Chromium: axe-core's rules on the index, the title page, the
// ended page and a run's link paused in the scrubber, the text screen as text, less motion, zoom on touch screens,
// and the phone's controls and the index's pictures.
// browser_test.sh sets SITE_DIR and CHROMIUM.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import { devices } from 'playwright-core';

import {
  bandShown,
  closePage,
  cursorPicture,
  demos,
  newPage,
  stateIs,
  useServedSite,
  waitForScreen,
} from './helpers.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const site = useServedSite('access-test');

async function open(address, contextOptions = {}) {
  const opened = await newPage(site, contextOptions);
  await opened.page.goto(`${site.base}/${address}`);
  return opened;
}


// Every axe-core rule that applies, WCAG's and best practice's.
async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const { passes, violations: found } = await page.evaluate(async () => {
    const { passes, violations } = await axe.run(document);
    return { passes: passes.length, violations };
  });
  assert.ok(passes > 10, `axe-core checked ${passes} rules`);
  return found.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('access', () => {
  test('axe-core finds nothing on the index, the title page, the ended page and the scrubber', async () => {
    for (const viewport of [{ width: 1024, height: 768 }, devices['Pixel 7']]) {
      const { defaultBrowserType, ...options } = viewport.viewport ? viewport : { viewport };
      const index = await open('', options);
      assert.deepEqual(await violations(index.page), [], 'the index');
      await closePage(index);

      const opened = await open('demo_b.html', options);
      const { page } = opened;
      await stateIs(page, 'running');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent !== '');
      assert.deepEqual(await violations(page), [], 'the title page');
      await page.keyboard.press('Space');
      await waitForScreen(page, (c) => bandShown(c, demos[1].stripes), 'the band');
      await page.keyboard.press('Escape');
      await stateIs(page, 'ended');
      assert.deepEqual(await violations(page), [], 'the ended page');
      // The run's link, paused on a pass, with the scrubber and the saves.
      const href = await page.getByRole('link', { name: 'Link to this run' }).getAttribute('href');
      await page.goto('about:blank');
      await page.goto(href);
      await page.locator('#scrubber').waitFor();
      await page.getByRole('button', { name: 'Pause' }).click();
      await page.locator('#saves').waitFor();
      assert.deepEqual(await violations(page), [], 'the scrubber');
      await closePage(opened);
    }
  });

  test('the text screen is on the page as text; in graphics mode a line says what shows', async () => {
    const opened = await open('demo_a.html');
    const { page } = opened;
    await stateIs(page, 'running');
    const text = page.locator('#screen-text');
    await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Press <Space> to start demo!'));
    assert.equal(await text.getAttribute('aria-live'), 'polite');
    assert.match(await text.textContent(), /^> VELMORAN-QUIST <\nEine Sprite-Demo in 16 Farben\n/);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.body.dataset.screen === 'graphics');
    assert.match(await text.textContent(), /^The demo runs: a sprite over a band of stripes/);
    await closePage(opened);
  });

  test('with less motion asked for, the cursor stays lit', async () => {
    const opened = await open('demo_a.html', { reducedMotion: 'reduce' });
    const { page } = opened;
    await stateIs(page, 'running');
    const still = await cursorPicture(page);
    assert.equal(still.frameCount, undefined, 'the cursor still blinks');
    assert.ok(still.pixels.some((c, i) => i % 4 !== 3 && c !== 0), 'the lit cursor is not in the picture');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    // The picture is made again when the preference changes.
    const deadline = Date.now() + 5000;
    while ((await cursorPicture(page)).frameCount !== 2) {
      assert.ok(Date.now() < deadline, 'the cursor did not blink again');
      await page.waitForTimeout(50);
    }
    await closePage(opened);
  });

  for (const device of ['Pixel 7', 'iPhone 13 landscape']) {
    test(`${device}: a pinch zooms and a double tap does not; End stands clear of the pad; a fullscreen control`, async () => {
      const { defaultBrowserType, ...emulation } = devices[device];
      const opened = await open('demo_a.html', emulation);
      const { page } = opened;
      await stateIs(page, 'running');
      const fullscreen = page.getByRole('button', { name: 'Fullscreen' });
      assert.ok(await fullscreen.isVisible(), 'no fullscreen control on the title page');
      const screen = await page.locator('#screen').boundingBox();
      const centre = { x: screen.x + screen.width / 2, y: screen.y + screen.height / 2 };
      await page.touchscreen.tap(centre.x, centre.y);
      await page.touchscreen.tap(centre.x, centre.y);
      await waitForScreen(page, (c) => bandShown(c, demos[0].stripes), 'the band');
      assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'a double tap zoomed');

      const end = await page.getByRole('button', { name: 'End (Esc)' }).boundingBox();
      const padBox = await page.locator('#pad').boundingBox();
      assert.ok(end.y - (padBox.y + padBox.height) >= 24, `End is ${end.y - (padBox.y + padBox.height)} px below the pad`);
      assert.ok(await fullscreen.isVisible(), 'no fullscreen control beside End');
      await fullscreen.tap();
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForFunction(() => document.getElementById('fullscreen').ariaPressed === 'true');
      await fullscreen.tap();
      await page.waitForFunction(() => document.getElementById('fullscreen').ariaPressed === 'false');
      // Two fingers moving apart over the screen, through the input pipeline.
      const cdp = await page.context().newCDPSession(page);
      const fingers = (d) => [{ x: centre.x - d, y: centre.y, id: 0 }, { x: centre.x + d, y: centre.y, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
      for (let d = 25; d <= 120; d += 5) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
        await page.waitForTimeout(16);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
      await page.waitForFunction(() => window.visualViewport.scale > 1.5, null, { timeout: 5000 });

      await closePage(opened);
    });
  }

  // The first visit keeps the whole site; offline, both demos still play.
  test('installable and offline: the manifest, and a visited site plays without the network', async () => {
    const opened = await open('index.html');
    const { page, context } = opened;
    // A cache an older build left behind.
    await page.evaluate(() => caches.open('ega-demos-older').then((c) => c.put('/old', new Response('old'))));
    await page.goto(`${site.base}/demo_a.html`);
    await stateIs(page, 'running');
    const kept = await page.evaluate(async () => {
      // The worker takes the page once it has filled its cache and dropped older ones.
      const worker = navigator.serviceWorker;
      await new Promise((resolve) => (worker.controller ? resolve() : worker.addEventListener('controllerchange', resolve)));
      const names = await caches.keys();
      const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
      return { names, files };
    });
    assert.equal(kept.names.length, 1, `caches: ${kept.names}`);
    assert.match(kept.names[0], /^ega-demos-[0-9a-f]{16}$/);
    for (const file of ['/', '/demo_a.html', '/demo_a.wasm', '/demo_b.html', '/demo_b.wasm', '/page/run.js', '/icon-512.png'])
      assert.ok(kept.files.includes(file), `${file} is not kept`);

    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.deepEqual(
      { name: manifest.name, short: manifest.short_name, start: manifest.start_url, display: manifest.display },
      { name: 'demo_a and demo_b', short: 'EGA demos', start: 'index.html', display: 'standalone' },
    );
    assert.ok(manifest.theme_color && manifest.background_color);
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const picture = await createImageBitmap(await (await fetch(src)).blob());
        return `${picture.width}x${picture.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes);
    }
    assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);

    await context.setOffline(true);
    for (const [name, demo] of [['demo_a.html?clock=1000', demos[0]], ['demo_b.html', demos[1]]]) {
      await page.goto(`${site.base}/${name}`);
      await stateIs(page, 'running');
      await page.keyboard.press('Space');
      await waitForScreen(page, (c) => bandShown(c, demo.stripes), `${name}: the band offline`);
    }
    await page.goto(`${site.base}/`);
    assert.equal(await page.getByRole('link', { name: /^demo_b/ }).locator('img').evaluate((img) => img.naturalWidth), 640);
    await closePage(opened);
  });

  test('the index shows both demos\' pictures in large links', async () => {
    const { defaultBrowserType, ...emulation } = devices['iPhone SE'];
    const opened = await open('', emulation);
    const { page } = opened;
    for (const name of ['demo_a', 'demo_b']) {
      const link = page.getByRole('link', { name: new RegExp(`^${name}`) });
      const box = await link.boundingBox();
      assert.ok(box.width >= 200 && box.height >= 120, `${name}'s link is ${box.width} x ${box.height}`);
      const picture = link.locator('img');
      assert.equal(await picture.evaluate((img) => img.complete && img.naturalWidth), 640, `${name}'s picture`);
    }
    await closePage(opened);
  });
});
