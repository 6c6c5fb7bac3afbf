// The page around a compiled demo: the canvas that shows the 640 x 350 screen
// at 4:3, the key queue that the keyboard, the touch controls and gamepads
// feed, the "Run again" control, the run's link and the page's state. The
// compiled program (DEMO.js, loaded after this file) finds it all as
// Module.page and calls run_demo through Module.
//
// Address parameters, read by the program as demo_record reads its options:
// ?clock=TICKS starts the tick count there and lets time pass only inside
// waits; &passes=N holds the program after N passes of its frame loop with
// the last one's picture shown (data-state becomes "held"); &keys=SCRIPT
// types keys as demo_record --keys does. A bad value is said on the page.
'use strict';

var Module = (function () {
  const width = 640;
  const height = 350;
  const demoName = document.title;

  const body = document.body;
  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d', { alpha: false });
  const side = document.getElementById('side');
  const controls = document.getElementById('controls');
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  const runLink = document.getElementById('run-link');
  const recorderLine = document.getElementById('recorder');
  const notice = document.getElementById('notice');
  const startButton = document.getElementById('start');
  const touchHint = document.getElementById('touch-hint');
  const pad = document.getElementById('pad');
  const endButton = document.getElementById('end');

  const address = new URLSearchParams(location.search);
  const parameters = [address.get('clock'), address.get('passes'), address.get('keys')];

  // The program spreads the screen over the canvas's own pixels as the
  // window does and hands over the rows that changed; the page puts them.
  // One ImageData over the program's pixels, made again only when the
  // program's memory is replaced (it grew), or the pixels moved or resized.
  let image = null;
  let imageAt = -1;
  let pictureStale = true;
  // The program's exports answer once its runtime is up.
  let runtimeReady = false;
  function show(buffer, at, w, h, x, y, rw, rh) {
    if (!image || imageAt !== at || image.data.buffer !== buffer || image.width !== w || image.height !== h) {
      image = new ImageData(new Uint8ClampedArray(buffer, at, w * h * 4), w, h);
      imageAt = at;
    }
    // A canvas resized since the program drew is drawn again by redraw.
    if (w === screen.width && h === screen.height) screenContext.putImageData(image, 0, 0, x, y, rw, rh);
    pictureStale = true;
  }

  // What the program last showed, one canvas pixel per screen pixel, made
  // when it is asked for.
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  const pictureContext = picture.getContext('2d', { alpha: false });
  let pictureImage = null;
  function putPicture(buffer, at) {
    if (!pictureImage || pictureImage.data.buffer !== buffer || pictureImage.data.byteOffset !== at)
      pictureImage = new ImageData(new Uint8ClampedArray(buffer, at, width * height * 4), width, height);
    pictureContext.putImageData(pictureImage, 0, 0);
    pictureStale = false;
  }
  function shownPicture() {
    if (pictureStale && runtimeReady) Module._page_picture();
    return picture;
  }

  // The text cursor blinks by itself, as the PC's did: its cell, as the
  // screen shows it with the cursor in, is an animated picture laid over the
  // screen, on for the program's half period and clear as long. The browser
  // runs it, so the program sleeps through the blinks and no canvas is drawn.
  const cursor = document.createElement('img');
  cursor.id = 'cursor';
  cursor.alt = '';
  cursor.style.cssText = 'position: fixed; pointer-events: none; visibility: hidden;';
  document.body.appendChild(cursor);
  let cursorAt = null;
  function setCursorCell(pixels, x, y, w, h, halfPeriodMs) {
    const previous = cursor.src;
    const png = blinkingPicture(pixels, w, h, halfPeriodMs);
    cursor.src = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
    if (previous) URL.revokeObjectURL(previous);
    cursorAt = { x, y, w, h };
    placeCursor();
  }
  function placeCursor() {
    if (!cursorAt) return;
    const ratio = window.devicePixelRatio || 1;
    const box = screen.getBoundingClientRect();
    cursor.style.left = box.left + cursorAt.x / ratio + 'px';
    cursor.style.top = box.top + cursorAt.y / ratio + 'px';
    cursor.style.width = cursorAt.w / ratio + 'px';
    cursor.style.height = cursorAt.h / ratio + 'px';
  }
  // Shown while the text screen is.
  function showCursor(on) {
    cursor.style.visibility = on ? 'visible' : 'hidden';
  }

  // An animated PNG of two frames, looping: the w x h RGBA pixels for ms
  // milliseconds, then nothing for as long. Its data is stored, not compressed: it is a few
  // kilobytes, made only when the text changes.
  const crcTable = Uint32Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  // A zlib stream of stored blocks.
  function zlibStored(data) {
    const blocks = Math.max(1, Math.ceil(data.length / 65535));
    const out = new Uint8Array(2 + blocks * 5 + data.length + 4);
    const view = new DataView(out.buffer);
    out[0] = 0x78;
    out[1] = 0x01;
    let o = 2;
    for (let i = 0; i < blocks; ++i) {
      const part = data.subarray(i * 65535, (i + 1) * 65535);
      out[o] = i === blocks - 1 ? 1 : 0;
      view.setUint16(o + 1, part.length, true);
      view.setUint16(o + 3, ~part.length & 0xffff, true);
      out.set(part, o + 5);
      o += 5 + part.length;
    }
    let a = 1;
    let b = 0;
    for (const x of data) {
      a = (a + x) % 65521;
      b = (b + a) % 65521;
    }
    view.setUint32(o, ((b << 16) | a) >>> 0);
    return out;
  }
  function blinkingPicture(rgba, w, h, ms) {
    const chunks = [];
    function chunk(type, ...fields) {
      const length = fields.reduce((n, f) => n + (typeof f === 'number' ? 4 : f.length), 0);
      const c = new Uint8Array(12 + length);
      const view = new DataView(c.buffer);
      view.setUint32(0, length);
      for (let i = 0; i < 4; ++i) c[4 + i] = type.charCodeAt(i);
      let o = 8;
      for (const f of fields) {
        if (typeof f === 'number') view.setUint32(o, f);
        else c.set(f, o);
        o += typeof f === 'number' ? 4 : f.length;
      }
      view.setUint32(o, crc32(c.subarray(4, o)));
      chunks.push(c);
    }
    // Sequence number, size, offset, ms / 1000 s, then how the frame is left
    // (cleared) and drawn (over nothing).
    const delay = Uint8Array.of(ms >> 8, ms & 0xff, 1000 >> 8, 1000 & 0xff, 1, 0);
    const frame = (sequence, fw, fh) => [sequence, fw, fh, 0, 0, delay];
    const rows = new Uint8Array(h * (1 + w * 4)); // each row's filter byte, 0, then its pixels
    for (let y = 0; y < h; ++y) rows.set(rgba.subarray(y * w * 4, (y + 1) * w * 4), y * (1 + w * 4) + 1);
    chunk('IHDR', w, h, Uint8Array.of(8, 6, 0, 0, 0)); // 8 bits a channel, RGBA
    chunk('acTL', 2, 0); // two frames, for ever
    chunk('fcTL', ...frame(0, w, h));
    chunk('IDAT', zlibStored(rows));
    chunk('fcTL', ...frame(1, 1, 1));
    chunk('fdAT', 2, zlibStored(new Uint8Array(5))); // one clear pixel
    chunk('IEND');
    const png = new Uint8Array(8 + chunks.reduce((n, c) => n + c.length, 0));
    png.set([137, 80, 78, 71, 13, 10, 26, 10]);
    let o = 8;
    for (const c of chunks) {
      png.set(c, o);
      o += c.length;
    }
    return png;
  }

  let touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;

  // The largest 4:3 box the window holds beside the touch controls, at the
  // device's own pixels.
  function layout() {
    const portrait = window.innerHeight > window.innerWidth;
    body.classList.toggle('touch', touch);
    body.classList.toggle('portrait', portrait);
    body.classList.toggle('landscape', !portrait);
    let w = window.innerWidth;
    let h = window.innerHeight;
    // A line about the address's values stands above the screen, not on it.
    const said = notice.hidden ? 0 : notice.offsetHeight;
    h -= said;
    screen.style.marginTop = said + 'px';
    if (touch && portrait) h -= side.offsetHeight;
    else if (touch) w -= side.offsetWidth;
    w = Math.max(1, w);
    h = Math.max(1, h);
    if (w * 3 > h * 4) w = Math.round((h * 4) / 3);
    else h = Math.round((w * 3) / 4);
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    const ratio = window.devicePixelRatio || 1;
    screen.width = Math.max(1, Math.round(w * ratio));
    screen.height = Math.max(1, Math.round(h * ratio));
    // A canvas given a new size is blank until the program draws it again.
    if (runtimeReady) Module._page_redraw();
    placeCursor();
  }
  window.addEventListener('resize', layout);

  // Key presses and releases wait here, from the moment this script runs,
  // until the program polls; the program maps them by physical key, and its
  // 15-key buffer keeps what it can. Each record is { type: 'down' | 'up',
  // code, key, shift, ctrl, alt, altGraph, time } with time on
  // performance.now()'s clock; queueKey is the one way in, for the keyboard,
  // the touch controls and gamepads alike.
  const keys = [];
  const keyQueueLimit = 64;
  let state = 'loading';
  let screenMode = 'text';

  // A program with nothing to do sleeps on this until input comes or its
  // time is up: no wake-ups at fixed intervals.
  let wakeUp = null;
  let wakeTimer = 0;
  function wake() {
    if (!wakeUp) return;
    const resolve = wakeUp;
    wakeUp = null;
    clearTimeout(wakeTimer);
    resolve();
  }
  function waitForInput(ms) {
    if (keys.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      wakeUp = resolve;
      if (ms >= 0) wakeTimer = setTimeout(wake, ms);
    });
  }

  // A full queue drops presses but never releases, so no key stays held.
  function queueKey(record) {
    if (record.type === 'up' || keys.length < keyQueueLimit) keys.push(record);
    wake();
  }

  // A key record for a page control: the digit row's digits, so the
  // program sees the digit whatever the keypad's lock state.
  function controlKey(type, code) {
    const key = code === 'Space' ? ' ' : code === 'Escape' ? 'Escape' : code.slice(-1);
    return { type, code, key, shift: false, ctrl: false, alt: false, altGraph: false, time: performance.now() };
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

  // Touch controls: Start on the title page, the keypad's eight directions
  // and End while the demo runs. Each button is held as a key is.
  const pressed = new Set();
  function press(button) {
    if (pressed.has(button)) return;
    pressed.add(button);
    button.classList.add('pressed');
    queueKey(controlKey('down', button.dataset.code));
  }
  function release(button) {
    if (!pressed.delete(button)) return;
    button.classList.remove('pressed');
    queueKey(controlKey('up', button.dataset.code));
  }
  for (const button of side.querySelectorAll('button[data-code]')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      press(button);
    });
    button.addEventListener('pointerup', () => release(button));
    button.addEventListener('pointercancel', () => release(button));
    button.addEventListener('lostpointercapture', () => release(button));
    // A click with no pointer behind it: the keyboard or a screen reader.
    button.addEventListener('click', (e) => {
      if (e.detail !== 0) return;
      press(button);
      release(button);
    });
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  // A tap on the title page is the Space bar.
  screen.addEventListener('pointerdown', (e) => {
    if (screenMode !== 'text' || (state !== 'loading' && state !== 'running')) return;
    e.preventDefault();
    queueKey(controlKey('down', 'Space'));
    queueKey(controlKey('up', 'Space'));
  });
  // A long press on the screen opens no menu; the links keep theirs.
  screen.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener(
    'touchstart',
    () => {
      if (touch) return;
      touch = true;
      showControls();
      layout();
    },
    { passive: true, capture: true },
  );

  function showControls() {
    const titlePage = screenMode === 'text' && (state === 'loading' || state === 'running');
    const animating = screenMode === 'graphics' && state === 'running';
    startButton.hidden = !(touch && titlePage);
    touchHint.hidden = startButton.hidden;
    pad.hidden = !(touch && animating);
    endButton.hidden = !(touch && animating);
    for (const button of pressed) if (button.hidden || button.parentElement.hidden) release(button);
  }

  // Gamepads through the standard mapping, polled once a frame while one is
  // connected: the d-pad and the left stick steer as the keypad's digits, A
  // or Start is Space, B or Back is Escape.
  const directionDigits = [
    [7, 8, 9],
    [4, 0, 6],
    [1, 2, 3],
  ];
  const gamepadHeld = new Map(); // gamepad index -> { direction, space, escape }
  let gamepadPolling = false;
  function buttonDown(gamepad, n) {
    const b = gamepad.buttons[n];
    return Boolean(b && (b.pressed || b.value > 0.5));
  }
  function holdGamepadKey(held, name, code) {
    if (held[name] === code) return;
    if (held[name]) queueKey(controlKey('up', held[name]));
    if (code) queueKey(controlKey('down', code));
    held[name] = code;
  }
  function pollGamepads() {
    const gamepads = navigator.getGamepads ? navigator.getGamepads() : [];
    let connected = false;
    for (const gamepad of gamepads) {
      if (!gamepad || !gamepad.connected || gamepad.mapping !== 'standard') continue;
      connected = true;
      let held = gamepadHeld.get(gamepad.index);
      if (!held) gamepadHeld.set(gamepad.index, (held = { direction: '', space: '', escape: '' }));
      const ax = gamepad.axes[0] || 0;
      const ay = gamepad.axes[1] || 0;
      const dx = (buttonDown(gamepad, 15) || ax > 0.5 ? 1 : 0) - (buttonDown(gamepad, 14) || ax < -0.5 ? 1 : 0);
      const dy = (buttonDown(gamepad, 13) || ay > 0.5 ? 1 : 0) - (buttonDown(gamepad, 12) || ay < -0.5 ? 1 : 0);
      const digit = directionDigits[dy + 1][dx + 1];
      holdGamepadKey(held, 'direction', digit ? 'Digit' + digit : '');
      holdGamepadKey(held, 'space', buttonDown(gamepad, 0) || buttonDown(gamepad, 9) ? 'Space' : '');
      holdGamepadKey(held, 'escape', buttonDown(gamepad, 1) || buttonDown(gamepad, 8) ? 'Escape' : '');
    }
    gamepadPolling = connected;
    if (connected) requestAnimationFrame(pollGamepads);
  }
  window.addEventListener('gamepadconnected', () => {
    if (!gamepadPolling) pollGamepads();
  });

  function setScreen(mode) {
    screenMode = mode;
    body.dataset.screen = mode;
    showControls();
  }

  function setState(next, detail) {
    state = next;
    body.dataset.state = next;
    const over = next === 'ended' || next === 'failed' || next === 'held';
    if (next === 'failed') status.textContent = 'The demo stopped: ' + detail;
    else if (next === 'held') status.textContent = `stopped after ${detail} ${detail === '1' ? 'pass' : 'passes'} — Run again`;
    else status.textContent = '';
    if (next === 'running') {
      runLink.hidden = true;
      recorderLine.hidden = true;
    }
    controls.hidden = !over;
    showControls();
    if (over) runAgain.focus();
  }

  // Lines about the address's values; empty for none.
  function say(lines) {
    notice.textContent = lines.trim();
    notice.hidden = notice.textContent === '';
    layout();
  }

  // The address that replays the run: the clock the program read, the keys
  // that reached it with their passes, and the passes it showed.
  function offerLink(clock, script, passes) {
    const values = new URLSearchParams();
    if (clock >= 0) values.set('clock', String(clock));
    values.set('keys', script);
    values.set('passes', String(passes));
    const link = new URL(location.pathname, location.href);
    link.search = values.toString();
    runLink.href = link.href;
    runLink.hidden = false;
    const quoted = "'" + script.replace(/'/g, "'\\''") + "'";
    const letter = demoName.slice(-1);
    recorderLine.textContent =
      `demo_record ${letter}` + (clock >= 0 ? ` --clock ${clock}` : '') + ` --keys ${quoted} --passes ${passes}`;
    recorderLine.hidden = false;
  }

  // A held program is still inside run_demo: Run again asks it to leave,
  // and the next run starts once it has.
  let leaveHold = false;
  function run() {
    controls.hidden = true;
    Promise.resolve(Module.ccall('run_demo', null, ['string', 'string', 'string'], parameters, { async: true }))
      .then(() => {
        if (!leaveHold) return;
        leaveHold = false;
        run();
      })
      .catch((error) => setState('failed', String(error)));
  }
  runAgain.addEventListener('click', () => {
    runAgain.blur();
    if (state === 'held') {
      leaveHold = true;
      controls.hidden = true;
      wake();
    } else {
      run();
    }
  });

  layout();
  setScreen('text');

  return {
    page: {
      show,
      screenSize: () => [screen.width, screen.height],
      putPicture,
      setCursorCell,
      showCursor,
      queueKey,
      takeKey: () => keys.shift(),
      waitForInput,
      leavingHold: () => leaveHold,
      setState,
      setScreen,
      say,
      offerLink,
      get picture() {
        return shownPicture();
      },
    },
    onRuntimeInitialized: () => {
      runtimeReady = true;
      run();
    },
    onAbort: (what) => setState('failed', String(what)),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
