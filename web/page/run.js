// The run: the page's state and the screen mode the program reports, Run
// again, the link that replays a run and its recorder line, and the notice
// about the address's values.
//
// Address parameters, read by the program as demo_record reads its options:
// ?clock=TICKS starts the tick count there and lets time pass only inside
// waits; &passes=N holds the program after N passes of its frame loop with
// the last one's picture shown (data-state becomes "held"); &keys=SCRIPT
// types keys as demo_record --keys does. A bad value is said on the page.
//
// Needs, when called, demoPage.input (input.js) to show the touch controls
// that fit and to wake a waiting program, demoPage.screen (screen.js) to lay
// the page out again, and the program's Module.ccall to start a run.
'use strict';

var demoPage = window.demoPage || {};

demoPage.run = (function (page) {
  const demoName = document.title;

  const body = document.body;
  const controls = document.getElementById('controls');
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  const runLink = document.getElementById('run-link');
  const recorderLine = document.getElementById('recorder');
  const notice = document.getElementById('notice');

  const address = new URLSearchParams(location.search);
  const parameters = [address.get('clock'), address.get('passes'), address.get('keys')];

  let state = 'loading';
  let screenMode = 'text';

  function setScreen(mode) {
    screenMode = mode;
    body.dataset.screen = mode;
    page.input.showControls();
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
    page.input.showControls();
    if (over) runAgain.focus();
  }

  // Lines about the address's values; empty for none.
  function say(lines) {
    notice.textContent = lines.trim();
    notice.hidden = notice.textContent === '';
    page.screen.layout();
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
      page.input.wake();
    } else {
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
    say,
    offerLink,
    start: run,
    leavingHold: () => leaveHold,
  };
})(demoPage);
