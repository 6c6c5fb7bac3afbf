// The web pages' processor share in headless Chromium at 1280 x 960, every
// Chromium process counted, side by side with reference pages, each page in
// a browser of its own and all measured over the same seconds: an empty
// page; a floor page that does the least a demo page's frame must do: put a
// 640 x 350 indexed page through the palette into one kept ImageData, and
// draw it once, smoothed, to the 4:3 canvas, once a tick; and the least a
// blinking cursor costs here that we found: a 1280 x 960 canvas drawn once,
// with an 18 x 42 animated GIF over it, on for 13 hundredths and clear for
// 14 (GIF times are hundredths; the cursor's are 133 ms). Shown and hidden
// from a timer, the same cell cost a third more. Also an empty page that
// listens for gamepads, and the least an animating page can do: a prepared
// picture of the canvas's size put once a tick, no draw, on the canvas
// itself and, as the demo pages put theirs, through the canvas's
// OffscreenCanvas. bench/web_idle.sh runs it.
//   CURSOR_BLINK_MS=N node bench/web_idle.mjs SITE_DIR CHROMIUM [SECONDS] [ROUNDS]
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', 'web');
const { chromium } = createRequire(join(web, 'package.json'))('playwright-core');
const { serve } = await import(join(web, 'serve.mjs'));

const [siteDir, chromiumPath, secondsArg = '10', roundsArg = '1'] = process.argv.slice(2);
const seconds = Number(secondsArg);
const rounds = Number(roundsArg);
const viewport = { width: 1280, height: 960 };
const settleMs = Number(process.env.SETTLE_MS || 2000);
const cursorBlinkMs = Number(process.env.CURSOR_BLINK_MS || 133);
const hz = Number(process.env.CLOCK_TICKS || 100); // the unit of /proc/PID/stat's times

const emptyPage = `<!doctype html><meta charset="utf-8"><title>empty</title>
<body style="margin:0;background:#000"></body>`;

const blinkGif =
  'R0lGODlhEgAqAPAAAKqqqgAAACH5BAgNAAAAIf8LTkVUU0NBUEUyLjADAQAAACH/C0ltYWdlTWFnaWNrDmdhbW1hPTAuNDU0NTQ1ACwAAAAAEgAq' +
  'AAACGoSPqcvtD6OctNqLs968+w+G4kiW5omm6lQAACH5BAkOAAAAIf8LSW1hZ2VNYWdpY2sOZ2FtbWE9MC40NTQ1NDUALAAAAAASACoAgAAAAAAA' +
  'AAIahI+py+0Po5y02ouz3rz7D4biSJbmiabqVAAAOw==';
const blinkPage = `<!doctype html><meta charset="utf-8"><title>blink</title>
<body style="margin:0;background:#000"><canvas id="screen" width="1280" height="960" style="display:block"></canvas>
<img src="data:image/gif;base64,${blinkGif}" alt="" style="position:fixed;left:0;top:918px;width:18px;height:42px">
<script>
'use strict';
const context = document.getElementById('screen').getContext('2d', { alpha: false });
context.fillStyle = '#555';
context.fillRect(0, 0, 1280, 960);
</script></body>`;

// An empty page that listens for gamepads: Chromium polls the devices for it.
const gamepadPage = `<!doctype html><meta charset="utf-8"><title>gamepad</title>
<body style="margin:0;background:#000"><script>addEventListener('gamepadconnected', () => {});</script></body>`;

// The least an animating page can do here: put a prepared picture of the
// canvas's size into it once a tick, with no draw; offscreen, through the
// canvas's OffscreenCanvas on the page's own thread, as the page puts its
// screen.
function putPage(offscreen = false) {
  return `<!doctype html><meta charset="utf-8"><title>put</title>
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}body{display:flex;align-items:center;justify-content:center}</style>
<canvas id="screen"></canvas>
<script>
'use strict';
const screen = document.getElementById('screen');
screen.width = innerWidth; screen.height = Math.round(innerWidth * 3 / 4);
screen.style.width = screen.width + 'px'; screen.style.height = screen.height + 'px';
const context = ${offscreen ? 'screen.transferControlToOffscreen()' : 'screen'}.getContext('2d', { alpha: false });
const pixels = new Uint32Array(screen.width * screen.height);
for (let i = 0; i < pixels.length; ++i) pixels[i] = 0xff000000 | (((i / screen.width) | 0) % 7 === 0 ? 0x55ffff : 0x0000aa);
const image = new ImageData(new Uint8ClampedArray(pixels.buffer), screen.width, screen.height);
const tickMs = 1000 / 18.20648193359375;
function tick() {
  context.putImageData(image, 0, 0);
  const now = performance.now();
  setTimeout(tick, (Math.floor(now / tickMs) + 1) * tickMs - now + 1);
}
tick();
</script>`;
}

function floorPage() {
  return `<!doctype html><meta charset="utf-8"><title>floor</title>
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}body{display:flex;align-items:center;justify-content:center}</style>
<canvas id="screen"></canvas>
<script>
'use strict';
const w = 640, h = 350;
const screen = document.getElementById('screen');
screen.width = innerWidth; screen.height = Math.round(innerWidth * 3 / 4);
screen.style.width = screen.width + 'px'; screen.style.height = screen.height + 'px';
const context = screen.getContext('2d', { alpha: false });
const picture = document.createElement('canvas'); picture.width = w; picture.height = h;
const pictureContext = picture.getContext('2d', { alpha: false });
const palette = new Uint32Array([0x000000, 0xaa0000, 0x00aa00, 0xaaaa00, 0x0000aa, 0xaa00aa, 0x0055aa, 0xaaaaaa,
  0x555555, 0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff].map((c) => 0xff000000 | c));
const indexed = new Uint8Array(w * h * 2);
for (let i = 0; i < indexed.length; ++i) indexed[i] = ((i / w) | 0) % 7 === 0 ? 14 : (i * 2654435761) >>> 28;
const rgba = new Uint32Array(w * h);
const image = new ImageData(new Uint8ClampedArray(rgba.buffer), w, h);
const tickMs = 1000 / 18.20648193359375;
let frame = 0;
function tick() {
  const from = (frame++ % h) * w;
  for (let i = 0; i < rgba.length; ++i) rgba[i] = palette[indexed[from + i]];
  pictureContext.putImageData(image, 0, 0);
  context.imageSmoothingEnabled = true;
  context.drawImage(picture, 0, 0, screen.width, screen.height);
  const now = performance.now();
  setTimeout(tick, (Math.floor(now / tickMs) + 1) * tickMs - now + 1);
}
tick();
</script>`;
}

// User and system time of every process descended from root, in ticks.
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  let processes = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += t;
        ++processes;
        break;
      }
    }
  }
  return { total, processes };
}

// A page in a fresh browser of its own, ready to be measured.
async function open(url, ready) {
  const server = await chromium.launchServer({
    executablePath: chromiumPath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const browser = await chromium.connect(server.wsEndpoint());
  const page = await browser.newPage({ viewport });
  await page.goto(url);
  if (ready) await ready(page);
  return { server, browser, page, root: server.process().pid };
}

async function close(opened) {
  await opened.browser.close();
  await opened.server.close();
}

// The share of each open browser over the same seconds. The machine is
// shared and its load moves from minute to minute, so pages measured one
// after another differ by more than the pages do; measured together, the
// rest of the machine weighs on them alike.
async function shares(opened) {
  await new Promise((resolve) => setTimeout(resolve, settleMs));
  const t0 = performance.now();
  const c0 = opened.map((o) => treeTicks(o.root));
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const c1 = opened.map((o) => treeTicks(o.root));
  const t1 = performance.now();
  return opened.map((o, i) => ({
    percent: (100 * (c1[i].total - c0[i].total)) / hz / ((t1 - t0) / 1000),
    processes: c1[i].processes,
  }));
}

const scratch = mkdtempSync(join(tmpdir(), 'web-idle-'));
writeFileSync(join(scratch, 'index.html'), emptyPage);
writeFileSync(join(scratch, 'empty.html'), emptyPage);
writeFileSync(join(scratch, 'floor.html'), floorPage());
writeFileSync(join(scratch, 'blink.html'), blinkPage);
writeFileSync(join(scratch, 'gamepad.html'), gamepadPage);
writeFileSync(join(scratch, 'put.html'), putPage());
writeFileSync(join(scratch, 'offscreen.html'), putPage(true));
const site = await serve(siteDir);
const refs = await serve(scratch);
const demoUrl = (name) => `http://127.0.0.1:${site.address().port}/${name}.html`;
const refUrl = (name) => `http://127.0.0.1:${refs.address().port}/${name}.html`;
const references = ['empty', 'gamepad', 'blink', 'floor', 'put', 'offscreen'];
const titleReferences = new Set(['empty', 'gamepad', 'blink']);

// Each demo beside all the references, every page in a browser of its own
// and all measured at once: on the title page, then animating. A browser
// opened earlier can read a few per cent more than the same page opened
// after it, so each demo's pages open in the reverse order every other
// round, and the two demos' in opposite orders.
const rows = [];
try {
  for (let round = 0; round < rounds; ++round) {
    for (const [index, name] of ['demo_a', 'demo_b'].entries()) {
      const opened = new Map();
      try {
        const pages = [...references, name];
        if ((round + index) % 2 === 1) pages.reverse();
        const running = (page) => page.waitForFunction(() => document.body.dataset.state === 'running');
        for (const p of pages) opened.set(p, p === name ? await open(demoUrl(name), running) : await open(refUrl(p)));
        const all = [...opened.values()];
        const byPage = (measured) => new Map([...opened.keys()].map((p, i) => [p, measured[i]]));
        const onTitle = byPage(await shares(all));
        await opened.get(name).page.keyboard.press('Space');
        const animating = byPage(await shares(all));
        const row = { name, title: onTitle.get(name), animating: animating.get(name) };
        for (const ref of references) row[ref] = (titleReferences.has(ref) ? onTitle : animating).get(ref);
        rows.push(row);
      } finally {
        for (const o of opened.values()) await close(o);
      }
    }
  }
} finally {
  site.close();
  refs.close();
  rmSync(scratch, { recursive: true, force: true });
}

const pct = (x) => `${x.toFixed(2)}%`.padStart(7);
const times = (x) => `${x.toFixed(2)}x`.padStart(6);
console.log(`headless Chromium, ${viewport.width}x${viewport.height}, ${seconds} s a phase, every Chromium process counted, ` +
            `cursor phase ${cursorBlinkMs} ms (the blink reference's 130 and 140 ms)`);
console.log('          ------------------------ title page ------------------------   ------------------------ animating ------------------------');
console.log('demo       empty  gamepad   blink   title  /empty  /blink     floor     put  offscreen  animating  /floor    /put  /offscreen');
for (const r of rows) {
  const emptyFloor = Math.max(r.empty.percent, 0.3); // an empty page counts as at least 0.3% of a core
  console.log(
    `${r.name.padEnd(8)} ${pct(r.empty.percent)}  ${pct(r.gamepad.percent)} ${pct(r.blink.percent)} ${pct(r.title.percent)}  ` +
      `${times(r.title.percent / emptyFloor)}  ${times(r.title.percent / r.blink.percent)}   ` +
      `${pct(r.floor.percent)} ${pct(r.put.percent)}    ${pct(r.offscreen.percent)}    ${pct(r.animating.percent)}  ` +
      `${times(r.animating.percent / r.floor.percent)}  ${times(r.animating.percent / r.put.percent)}      ` +
      `${times(r.animating.percent / r.offscreen.percent)}`,
  );
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
for (const name of ['demo_a', 'demo_b']) {
  const mine = rows.filter((r) => r.name === name);
  console.log(`${name} medians over ${mine.length} round(s): title /blink ` +
              `${times(median(mine.map((r) => r.title.percent / r.blink.percent)))}, animating /offscreen ` +
              `${times(median(mine.map((r) => r.animating.percent / r.offscreen.percent)))}`);
}
console.log(`(percent of one core; processes counted a page: ${rows[0].title.processes}; ` +
            'every page of a row measured over the same seconds, each in a browser of its own)');
console.log('gamepad: an empty page listening for gamepads; floor: palette, put and a smoothed draw a tick;');
console.log('put: a prepared picture of the canvas\'s size put once a tick, no draw; offscreen: the same put');
console.log('through the canvas\'s OffscreenCanvas, as the demo pages put theirs');
console.log('targets: title page within 1.1x the blink; animating within 1.1x offscreen, the put the pages make');
