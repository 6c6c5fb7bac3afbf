// The run: the page's state and the screen mode the program reports, Run
// again (one run at a time), the link that replays a run, Copy link and
// Share, its recorder line, the notice about the address's values and the
// screen's text for screen readers.
//
// Address values, read by the program as demo_record reads its options, from
// the fragment (after #, which never reaches a server) or, in older links,
// the query: clock=TICKS starts the tick count there and lets time pass only
// inside waits; passes=N holds the program after N passes of its frame loop
// with the last one's picture shown (data-state becomes "held"); keys=SCRIPT
// types keys as demo_record --keys does; run=… is all three in the compact
// form the page's links use; from=N with run plays the run's first N passes
// at once and hands the rest to the visitor. A bad value is said on the page.
//
// Needs, when called, demoPage.save (save.js) to offer the ended run's GIF
// and picture, demoPage.input (input.js) to show the touch controls
// that fit and to wake a waiting program, demoPage.screen (screen.js) to lay
// the page out again, and the program's Module.ccall and Module._malloc to
// start a run.
'use strict';

var demoPage = window.demoPage || {};

demoPage.run = (function (page) {
  const demoName = document.title;

  const body = document.body;
  const controls = document.getElementById('controls');
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  const copyLink = document.getElementById('copy-link');
  const share = document.getElementById('share');
  const runLink = document.getElementById('run-link');
  const recorderBox = document.getElementById('recorder-box');
  const saves = document.getElementById('saves');
  const recorderLine = document.getElementById('recorder');
  const notice = document.getElementById('notice');
  const screenText = document.getElementById('screen-text');

  const names = ['clock', 'passes', 'keys', 'run', 'from'];
  const fragment = new URLSearchParams(location.hash.slice(1));
  const address = names.some((n) => fragment.has(n)) ? fragment : new URLSearchParams(location.search);
  const parameters = names.map((n) => address.get(n));
  // A new fragment typed into the address bar loads no page; it is a new run.
  window.addEventListener('hashchange', () => location.reload());

  let state = 'loading';
  let screenMode = 'text';

  function setScreen(mode) {
    screenMode = mode;
    body.dataset.screen = mode;
    page.input.showControls();
  }

  // The text screen's lines, or in graphics mode a line about the picture.
  function setText(lines) {
    screenText.textContent =
      lines || (screenMode === 'graphics' ? 'The demo runs: a sprite over a band of stripes, particles falling behind it.' : '');
  }

  let statusLine = '';
  function setState(next, detail) {
    state = next;
    body.dataset.state = next;
    const over = next === 'ended' || next === 'failed' || next === 'held';
    if (next === 'failed') statusLine = 'The demo stopped: ' + detail;
    else if (next === 'held') statusLine = `stopped after ${detail} ${detail === '1' ? 'pass' : 'passes'} — Run again`;
    else if (next === 'ended') statusLine = 'The demo ended.';
    else statusLine = '';
    status.textContent = statusLine;
    if (next === 'running') {
      page.scrub.runStarted();
      page.save.close(page.scrub.onLink);
      for (const e of [runLink, copyLink, share, recorderBox, saves]) e.hidden = true;
      screenText.textContent = '';
    }
    controls.hidden = !over;
    page.input.showControls();
    // Keyboards find Run again focused; a touch screen shows no focus ring.
    if (over && !page.input.touch) runAgain.focus();
  }

  // Lines about the address's values; empty for none.
  function say(lines) {
    notice.textContent = lines.trim();
    notice.hidden = notice.textContent === '';
    page.screen.layout();
  }

  // The address that replays the run, in its fragment: run, the compact form
  // of the clock the program read, the keys that reached it with their
  // passes, and the passes it showed. The recorder's line has them in words.
  function offerLink(clock, script, passes, run) {
    const link = new URL(location.pathname, location.href);
    link.hash = 'run=' + run;
    runLink.href = link.href;
    runLink.hidden = false;
    copyLink.hidden = false;
    share.hidden = typeof navigator.share !== 'function';
    const quoted = "'" + script.replace(/'/g, "'\\''") + "'";
    const letter = demoName.slice(-1);
    recorderLine.textContent =
      `demo_record ${letter}` + (clock >= 0 ? ` --clock ${clock}` : '') + ` --keys ${quoted} --passes ${passes}`;
    recorderBox.hidden = false;
    page.save.offer(run, passes);
  }

  function copied(ok) {
    status.textContent = statusLine + (ok ? ' The link is copied.' : ' The link could not be copied; it is below.');
  }
  copyLink.addEventListener('click', () => {
    const href = runLink.href;
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(href).then(() => copied(true), () => copied(false));
    else copied(false);
  });
  share.addEventListener('click', () => page.save.shareRun(runLink.href));

  // The values, in the program's memory once for every run: bytes and their
  // count, so a NUL in a value is seen (and refused) rather than ending it.
  let values = null;
  function valuesInMemory() {
    if (values) return values;
    const encoder = new TextEncoder();
    values = [];
    for (const value of parameters) {
      if (value === null) {
        values.push(0, 0);
        continue;
      }
      const bytes = encoder.encode(value);
      const at = Module._malloc(bytes.length + 1);
      Module.HEAPU8.set(bytes, at);
      values.push(at, bytes.length);
    }
    return values;
  }

  // One run at a time: a run in progress is a promise not yet settled, and
  // Run again, however often it is pressed, asks once for the next run. A
  // held program is still inside run_demo: Run again asks it to leave, and
  // the next run starts once it has.
  let inProgress = false;
  let again = false;
  function run() {
    if (inProgress) return;
    inProgress = true;
    controls.hidden = true;
    const types = Array(2 * names.length).fill('number');
    let started;
    try {
      started = Promise.resolve(Module.ccall('run_demo', null, types, valuesInMemory(), { async: true }));
    } catch (error) {
      started = Promise.reject(error);
    }
    started
      .then(() => {
        inProgress = false;
        if (!again) return;
        again = false;
        run();
      })
      .catch((error) => {
        inProgress = false;
        again = false;
        setState('failed', String(error));
      });
  }
  runAgain.addEventListener('click', () => {
    if (again || (state !== 'held' && state !== 'ended')) return;
    again = true;
    controls.hidden = true;
    if (state === 'held') {
      page.input.wake();
    } else if (!inProgress) {
      again = false;
      run();
    }
  });

  return {
    get state() {
      return state;
    },
    get screenMode() {
      return screenMode;
    },
    setState,
    setScreen,
    setText,
    say,
    offerLink,
    start: run,
    leavingHold: () => again && state === 'held',
    // The pass a run continued by hand starts from, -1 for none.
    playingFrom: fragment.has('run') && fragment.has('from') ? Number(fragment.get('from')) : -1,
  };
})(demoPage);
