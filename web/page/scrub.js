// A run's link scrubbed: the run plays as it always has, and its passes can
// be paused, stepped one at a time, seeked with the slider and played at
// another speed. A pass shown here is the run replayed on the virtual clock
// beside the live program (web/page_replay.cpp), the picture demo_record
// writes for that pass; while one is shown, the live program's pictures stay
// off the canvas. Keys on such a page work these controls, never the run.
// Play from here starts a live run from the shown pass: the log up to it,
// then the visitor's keys.
// Needs, when called, demoPage.save (save.js) for the replay, demoPage.screen
// (screen.js) to draw the canvas again at a new size, demoPage.run (run.js)
// for the run's state and demoPage.input (input.js) for the touch controls.
'use strict';

var demoPage = window.demoPage || {};

demoPage.scrub = (function (page) {
  const secondsPerTick = 0.05492549321979919;
  const speeds = [0.5, 1, 2, 4];

  const scrubber = document.getElementById('scrubber');
  const playPause = document.getElementById('play-pause');
  const stepButton = document.getElementById('step');
  const speedChoice = document.getElementById('speed');
  const seek = document.getElementById('seek');
  const seekLabel = document.getElementById('seek-label');
  const playHere = document.getElementById('play-here');

  const fragment = new URLSearchParams(location.hash.slice(1));
  const linkRun = fragment.get('run') ?? new URLSearchParams(location.search).get('run');

  let onLink = false; // the page is a run's link the replay took
  let passes = 0;
  let showing = false; // a pass of the replay is on the canvas
  let shown = 0;
  let playing = true;
  let speed = 1;
  // When the replay had kept its states through the run, and its longest
  // slice of work, for the benchmark.
  let preparedAt = -1;
  let longestSlice = 0;

  function label(pass) {
    const seconds = pass * secondsPerTick;
    const minutes = Math.floor(seconds / 60);
    const rest = (seconds - minutes * 60).toFixed(1).padStart(4, '0');
    seekLabel.textContent = `pass ${pass} of ${passes - 1} · ${minutes}:${rest}`;
    seek.setAttribute('aria-valuetext', `pass ${pass}, ${minutes} minutes ${rest} seconds`);
  }
  function place(pass) {
    seek.value = String(pass);
    label(pass);
  }

  function show(pass) {
    pass = Math.max(0, Math.min(passes - 1, pass));
    if (!showing) {
      showing = true;
      page.screen.showCursor(false);
      page.screen.setRedraw(() => Module._page_replay_show(shown));
      page.save.showSaves(true);
    }
    shown = pass;
    Module._page_replay_show(pass);
    place(pass);
    playHere.hidden = false;
    // Share's picture is made for a pass that stays, not for each one played.
    if (!playing) page.save.preparePicture();
  }

  // The pass the live run shows: in wait N, pass N - 1's picture; held after
  // its passes, the last.
  function livePass() {
    if (page.run.state === 'held' || page.run.state === 'ended') return passes - 1;
    return Math.max(0, Module._page_live_waits() - 2);
  }

  function setPlaying(on) {
    playing = on;
    playPause.textContent = on ? 'Pause' : 'Play';
    playPause.setAttribute('aria-label', on ? 'Pause' : 'Play');
    if (on) {
      lastFrame = performance.now();
      owed = 0;
      loop();
    } else if (showing) {
      page.save.preparePicture();
    }
  }

  // A loop a frame while there is something to follow: the live run's pass
  // on the slider, or the replay playing at its speed.
  let lastFrame = 0;
  let owed = 0; // passes due, as a fraction
  let looping = false;
  function following() {
    return showing ? playing : page.run.state === 'running' || page.run.state === 'loading';
  }
  function frame(now) {
    if (!showing) {
      const pass = livePass();
      if (String(pass) !== seek.value) place(pass);
    } else if (playing) {
      owed += ((now - lastFrame) / 1000 / secondsPerTick) * speed;
      const due = Math.floor(owed);
      owed -= due;
      if (due > 0) {
        show(shown + due);
        if (shown >= passes - 1) setPlaying(false);
      }
    }
    lastFrame = now;
    looping = following();
    if (looping) requestAnimationFrame(frame);
    else if (!showing) place(livePass());
  }
  function loop() {
    if (looping || !onLink || !following()) return;
    looping = true;
    lastFrame = performance.now();
    requestAnimationFrame(frame);
  }

  // The first touch of a control takes the canvas from the live run, at the
  // pass it showed.
  function takeOver() {
    if (!showing) show(livePass());
  }
  function togglePlay() {
    takeOver();
    if (!playing && shown >= passes - 1) show(0);
    setPlaying(!playing);
  }
  function step(by) {
    takeOver();
    setPlaying(false);
    show(shown + by);
  }
  function seekTo(pass) {
    takeOver();
    setPlaying(false);
    show(pass);
  }

  playPause.addEventListener('click', togglePlay);
  stepButton.addEventListener('click', () => step(1));
  seek.addEventListener('input', () => seekTo(Number(seek.value)));
  speedChoice.addEventListener('change', () => {
    speed = Number(speedChoice.value);
    takeOver();
    setPlaying(true);
  });

  // Keys work the controls; Tab still moves between them, a focused control
  // takes its own Space, Enter and arrows, and the browser keeps its own keys.
  window.addEventListener(
    'keydown',
    (e) => {
      if (!onLink || e.metaKey || e.code === 'F11' || e.code === 'F12' || e.code === 'Tab') return;
      if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) return;
      const target = e.target;
      const ownKeys =
        target instanceof HTMLButtonElement || target instanceof HTMLSelectElement || target instanceof HTMLAnchorElement
          ? ['Space', 'Enter', 'NumpadEnter']
          : target === seek
            ? ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']
            : [];
      if (target instanceof HTMLSelectElement) ownKeys.push('ArrowUp', 'ArrowDown');
      e.stopImmediatePropagation();
      if (ownKeys.includes(e.code)) return;
      e.preventDefault();
      if (e.repeat && e.code === 'Space') return;
      if (e.code === 'Space') togglePlay();
      else if (e.code === 'ArrowRight') step(1);
      else if (e.code === 'ArrowLeft') step(-1);
      else if (e.code === 'Home') seekTo(0);
      else if (e.code === 'End') seekTo(passes - 1);
    },
    { capture: true },
  );
  window.addEventListener(
    'keyup',
    (e) => {
      if (onLink) e.stopImmediatePropagation();
    },
    { capture: true },
  );

  // Play from here: a live run of the log up to the shown pass, then the
  // visitor's keys; its own link replays all of it.
  playHere.addEventListener('click', () => {
    const from = shown + 1;
    const link = new URL(location.pathname, location.href);
    link.hash = `from=${from}&run=${linkRun}`;
    location.assign(link.href);
  });

  function start() {
    if (!linkRun || page.run.playingFrom >= 0) return;
    passes = page.save.openReplay(linkRun);
    if (passes <= 0) return;
    onLink = true;
    document.body.classList.add('on-link');
    seek.max = String(passes - 1);
    scrubber.hidden = false;
    page.input.showControls();
    page.screen.layout();
    place(0);
    loop();
    // The replay runs ahead a slice at a time, keeping the states that make
    // any later seek short.
    const prepare = () => {
      const start = performance.now();
      const done = Module._page_replay_prepare(120);
      longestSlice = Math.max(longestSlice, performance.now() - start);
      if (done) preparedAt = performance.now();
      else setTimeout(prepare, 0);
    };
    setTimeout(prepare, 0);
  }

  // Run again gives the canvas back to the live run.
  function runStarted() {
    loop();
    if (!showing) return;
    showing = false;
    page.screen.setRedraw(null);
    page.save.showSaves(false);
    setPlaying(true);
  }

  page.save.chooseFrom(() => (showing ? shown : page.save.passes - 1));

  return {
    start,
    runStarted,
    get showing() {
      return showing;
    },
    get onLink() {
      return onLink;
    },
    get preparing() {
      return { preparedAt, longestSlice };
    },
    speeds,
  };
})(demoPage);
