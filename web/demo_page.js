// The page around a compiled demo, tied together from the scripts in page/,
// which the page loads first: cursor_picture.js (the cursor's blinking
// picture), screen.js (the canvas, the layout, fullscreen), input.js (the key
// queue and what feeds it), run.js (the run's state, Run again, the run's
// link, the address's values), save.js (Save GIF, Save picture, Share with
// files) and scrub.js (a run's link paused, stepped and seeked). Each adds its part to demoPage. The compiled
// program (DEMO.js, loaded after this file) finds the page as Module.page and
// calls run_demo through Module.
'use strict';

// Offline and installable: the service worker keeps the site once visited,
// registered after the page has loaded so it never slows the first visit.
if ('serviceWorker' in navigator)
  addEventListener('load', () => navigator.serviceWorker.register('service_worker.js').catch(() => {}));

var Module = (function () {
  const { screen, input, run, scrub } = demoPage;
  // While the scrubber shows a pass, the live program's pictures wait unseen.
  const unlessScrubbing =
    (show) =>
    (...args) => {
      if (!scrub.showing) show(...args);
    };

  screen.layout();
  run.setScreen('text');

  return {
    page: {
      showRows: unlessScrubbing(screen.showRows),
      screenSize: screen.size,
      putPicture: unlessScrubbing(screen.putPicture),
      setCursorCell: screen.setCursorCell,
      showCursor: unlessScrubbing(screen.showCursor),
      queueKey: input.queueKey,
      takeKey: input.takeKey,
      waitForInput: input.waitForInput,
      sleep: input.sleep,
      leavingHold: run.leavingHold,
      setState: run.setState,
      setScreen: run.setScreen,
      setText: run.setText,
      say: run.say,
      offerLink: run.offerLink,
      get picture() {
        return screen.shownPicture();
      },
    },
    onRuntimeInitialized: () => {
      screen.markRuntimeReady();
      scrub.start();
      run.start();
    },
    onAbort: (what) => run.setState('failed', String(what)),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
