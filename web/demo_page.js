// The page around a compiled demo, tied together from the scripts in page/,
// which the page loads first: cursor_picture.js (the cursor's blinking
// picture), screen.js (the canvas, the layout, fullscreen), input.js (the key
// queue and what feeds it) and run.js (the run's state, Run again, the run's
// link, the address's values). Each adds its part to demoPage. The compiled
// program (DEMO.js, loaded after this file) finds the page as Module.page and
// calls run_demo through Module.
'use strict';

// Offline and installable: the service worker keeps the site once visited,
// registered after the page has loaded so it never slows the first visit.
if ('serviceWorker' in navigator)
  addEventListener('load', () => navigator.serviceWorker.register('service_worker.js').catch(() => {}));

var Module = (function () {
  const { screen, input, run } = demoPage;

  screen.layout();
  run.setScreen('text');

  return {
    page: {
      show: screen.show,
      screenSize: screen.size,
      putPicture: screen.putPicture,
      setCursorCell: screen.setCursorCell,
      showCursor: screen.showCursor,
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
      run.start();
    },
    onAbort: (what) => run.setState('failed', String(what)),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
