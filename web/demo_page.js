// The page around a compiled demo: the canvas that shows the 640 x 350 screen
// at 4:3, the key queue, the "Run again" control and the page's state.
// The compiled program (DEMO.js, loaded after this file) finds it all as
// Module.page and calls run_demo through Module.
//
// Test parameters: ?clock=TICKS starts the tick count there and lets time
// pass only inside waits; &passes=N holds the program after N passes of its
// frame loop with the last one's picture shown (data-state becomes "held").
'use strict';

var Module = (function () {
  const width = 640;
  const height = 350;

  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d', { alpha: false });
  const controls = document.getElementById('controls');
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');

  // What the program shows, one canvas pixel per screen pixel.
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  const pictureContext = picture.getContext('2d', { alpha: false });
  // The picture scaled by whole numbers, so the last, smoothed step to 4:3
  // blends at most one row or column edge per output pixel, as the window does.
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d', { alpha: false });

  function numberParameter(name) {
    const value = new URLSearchParams(location.search).get(name);
    return value !== null && /^[0-9]+$/.test(value) ? Number(value) : -1;
  }
  const clockTicks = numberParameter('clock');
  const passes = numberParameter('passes');

  function compose() {
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
    screenContext.imageSmoothingEnabled = true;
    screenContext.drawImage(prescaled, 0, 0, screen.width, screen.height);
  }

  // The largest 4:3 box the window holds, at the device's own pixels.
  function layout() {
    let w = window.innerWidth;
    let h = window.innerHeight;
    if (w * 3 > h * 4) w = Math.round((h * 4) / 3);
    else h = Math.round((w * 3) / 4);
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    const ratio = window.devicePixelRatio || 1;
    screen.width = Math.max(1, Math.round(w * ratio));
    screen.height = Math.max(1, Math.round(h * ratio));
    prescaled.width = width * Math.max(1, Math.floor(screen.width / width));
    prescaled.height = height * Math.max(1, Math.floor(screen.height / height));
    compose();
  }
  window.addEventListener('resize', layout);
  layout();

  function show(rgba) {
    pictureContext.putImageData(new ImageData(rgba, width, height), 0, 0);
    compose();
  }

  // Key presses and releases wait here until the program polls; the program
  // maps them by physical key. Each record is { type: 'down' | 'up', code,
  // key, shift, ctrl, alt, altGraph, time } with time on performance.now()'s
  // clock; queueKey is the one way in.
  const keys = [];
  const keyQueueLimit = 64;
  let state = 'loading';

  // A full queue drops presses but never releases, so no key stays held.
  function queueKey(record) {
    if (record.type === 'up' || keys.length < keyQueueLimit) keys.push(record);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  }

  function keyRecord(type, e) {
    return {
      type,
      code: e.code,
      key: e.key,
      shift: e.shiftKey,
      ctrl: e.ctrlKey,
      alt: e.altKey,
      altGraph: Boolean(e.getModifierState && e.getModifierState('AltGraph')),
      time: e.timeStamp > 0 ? e.timeStamp : performance.now(),
    };
  }

  // The keys the program saw go down and has not seen come up.
  const held = new Set();

  window.addEventListener('keydown', (e) => {
    const isEnter = e.code === 'Enter' || e.code === 'NumpadEnter';
    if (e.altKey && isEnter && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    // The browser keeps F11, F12 and the Meta key's shortcuts.
    if (e.metaKey || e.code === 'F11' || e.code === 'F12') return;
    // Once the program has ended the keys work the page's own controls.
    if (state !== 'loading' && state !== 'running' && state !== 'held') return;
    e.preventDefault();
    // The emulated keyboard repeats a held key itself.
    if (e.repeat) return;
    held.add(e.code);
    queueKey(keyRecord('down', e));
  });

  window.addEventListener('keyup', (e) => {
    if (!held.delete(e.code)) return;
    e.preventDefault();
    queueKey(keyRecord('up', e));
  });

  // A page that loses the focus hears no more releases: its held keys are let go.
  window.addEventListener('blur', () => {
    const time = performance.now();
    for (const code of held)
      queueKey({ type: 'up', code, key: '', shift: false, ctrl: false, alt: false, altGraph: false, time });
    held.clear();
  });

  function setState(next, detail) {
    state = next;
    document.body.dataset.state = next;
    const over = next === 'ended' || next === 'failed';
    status.textContent = next === 'failed' ? 'The demo stopped: ' + detail : '';
    controls.hidden = !over;
    if (over) runAgain.focus();
  }

  // Keys typed while the page loads stay queued for the program.
  function run() {
    controls.hidden = true;
    Promise.resolve(Module.ccall('run_demo', null, ['number', 'number'], [clockTicks, passes], { async: true }))
      .catch((error) => setState('failed', String(error)));
  }
  runAgain.addEventListener('click', () => {
    runAgain.blur();
    run();
  });

  return {
    page: { show, takeKey: () => keys.shift(), queueKey, setState, picture },
    onRuntimeInitialized: run,
    onAbort: (what) => setState('failed', String(what)),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
