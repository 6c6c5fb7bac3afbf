// Input: the key queue the program polls, and what feeds it: the keyboard,
// the touch controls (Start, the keypad's eight directions, End, a tap on
// the title page) and gamepads. Also which touch controls show.
// Needs, when called, demoPage.run.state and demoPage.run.screenMode
// (run.js) to know what the keys and controls do, and demoPage.screen
// (screen.js) for fullscreen and a new layout once touch is found.
'use strict';

var demoPage = window.demoPage || {};

demoPage.input = (function (page) {
  const screen = document.getElementById('screen');
  const side = document.getElementById('side');
  const startButton = document.getElementById('start');
  const touchHint = document.getElementById('touch-hint');
  const pad = document.getElementById('pad');
  const endButton = document.getElementById('end');
  const fullscreenButton = document.getElementById('fullscreen');

  let touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;

  // Key presses and releases wait here, from the moment this script runs,
  // until the program polls; the program maps them by physical key, and its
  // 15-key buffer keeps what it can. Each record is { type: 'down' | 'up',
  // code, key, shift, ctrl, alt, altGraph, time } with time on
  // performance.now()'s clock; queueKey is the one way in, for the keyboard,
  // the touch controls and gamepads alike.
  const keys = [];
  const keyQueueLimit = 64;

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

  // The program's sleeps between frames; a hidden page sets no timers, and
  // its program sleeps on until the page shows again.
  function sleep(ms) {
    return new Promise((resolve) => {
      if (!document.hidden) {
        setTimeout(resolve, ms);
        return;
      }
      const shown = () => {
        if (document.hidden) return;
        document.removeEventListener('visibilitychange', shown);
        setTimeout(resolve, ms);
      };
      document.addEventListener('visibilitychange', shown);
    });
  }

  // A full queue drops presses but never releases, so no key stays held.
  function queueKey(record) {
    if (record.type === 'up' || keys.length < keyQueueLimit) keys.push(record);
    wake();
  }

  // A key record for a page control: the digit row's digits, so the
  // program sees the digit whatever the keypad's lock state.
  function controlKey(type, code, time = performance.now()) {
    const key = code === 'Space' ? ' ' : code === 'Escape' ? 'Escape' : code.slice(-1);
    return { type, code, key, shift: false, ctrl: false, alt: false, altGraph: false, time };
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
      if (!e.repeat) page.screen.toggleFullscreen();
      return;
    }
    // The browser keeps F11, F12 and the Meta key's shortcuts.
    if (e.metaKey || e.code === 'F11' || e.code === 'F12') return;
    // Only a running program (or one loading) gets keys; on a held or
    // ended page they work the page's own controls.
    const state = page.run.state;
    if (state !== 'loading' && state !== 'running') return;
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
  function press(button, time) {
    if (pressed.has(button)) return;
    pressed.add(button);
    button.classList.add('pressed');
    queueKey(controlKey('down', button.dataset.code, time));
  }
  function release(button) {
    if (!pressed.delete(button)) return;
    button.classList.remove('pressed');
    queueKey(controlKey('up', button.dataset.code));
  }
  for (const button of side.querySelectorAll('button[data-code]')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      press(button, e.timeStamp > 0 ? e.timeStamp : performance.now());
    });
    // A touch nobody cancels may yet become a scroll or a zoom, and until
    // Chromium knows, it holds back the page's timers, the program's sleeps
    // among them: the frame loop stalls a tick or two and the key comes late.
    // Cancelled at once, the touch is the page's and nothing waits.
    button.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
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
    const state = page.run.state;
    if (page.run.screenMode !== 'text' || (state !== 'loading' && state !== 'running')) return;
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
      page.screen.layout();
    },
    { passive: true, capture: true },
  );

  function showControls() {
    const state = page.run.state;
    const screenMode = page.run.screenMode;
    const titlePage = screenMode === 'text' && (state === 'loading' || state === 'running');
    // A run's link plays itself: its controls are the scrubber's.
    const onLink = Boolean(page.scrub && page.scrub.onLink);
    const animating = screenMode === 'graphics' && state === 'running' && !onLink;
    startButton.hidden = !(touch && titlePage && !onLink);
    touchHint.hidden = startButton.hidden;
    pad.hidden = !(touch && animating);
    endButton.hidden = !(touch && animating);
    fullscreenButton.hidden = !(touch && document.fullscreenEnabled);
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
  // Chromium polls the devices for as long as a page listens for gamepads,
  // two percent of a core or so, as much as the rest of an animating page
  // beyond its put. So the page listens from the start only where a gamepad
  // was seen before, and otherwise once the visitor has clicked or tapped on
  // it: keys typed are a keyboard's, and a keyboard needs no polling.
  const gamepadSeen = 'demo-page-gamepad-seen';
  let gamepadListening = false;
  function listenForGamepads() {
    if (gamepadListening) return;
    gamepadListening = true;
    window.addEventListener('gamepadconnected', () => {
      try {
        localStorage.setItem(gamepadSeen, '1');
      } catch {
        // Storage may be off; the gamepad works all the same.
      }
      if (!gamepadPolling) pollGamepads();
    });
  }
  let remembered = false;
  try {
    remembered = localStorage.getItem(gamepadSeen) === '1';
  } catch {
    // As if none was seen.
  }
  if (remembered) listenForGamepads();
  else window.addEventListener('pointerdown', listenForGamepads, { once: true, capture: true });

  return {
    get touch() {
      return touch;
    },
    queueKey,
    takeKey: () => keys.shift(),
    waitForInput,
    sleep,
    wake,
    showControls,
  };
})(demoPage);
