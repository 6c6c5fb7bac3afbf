// The screen: the canvas that shows the 640 x 350 picture at 4:3, the rows
// the program hands over, the picture it last showed (made when asked for),
// the text cursor's blinking cell laid over the canvas, the layout that fits
// the canvas to the window beside the touch controls, and fullscreen.
// Needs demoPage.blinkingPicture (cursor_picture.js) and, when called,
// demoPage.input.touch (input.js); once markRuntimeReady has been called
// (demo_page.js does it), the program's Module._page_redraw and
// Module._page_picture.
'use strict';

var demoPage = window.demoPage || {};

demoPage.screen = (function (page) {
  const width = 640;
  const height = 350;

  const body = document.body;
  const screen = document.getElementById('screen');
  // Where the browser has it, the canvas is drawn through its OffscreenCanvas,
  // even on this thread: its frames go straight to the compositor, without
  // the page being painted again for each (bench/web_idle.sh's offscreen
  // column). The canvas's size is then the OffscreenCanvas's.
  const target = typeof OffscreenCanvasRenderingContext2D === 'function' && screen.transferControlToOffscreen
    ? screen.transferControlToOffscreen()
    : screen;
  const screenContext = target.getContext('2d', { alpha: false });
  const side = document.getElementById('side');
  const notice = document.getElementById('notice');

  // The program spreads the screen over the canvas's own pixels as the
  // window does. A pass the scrubber shows comes whole: the rectangle
  // (x, y, rw, rh) of the w x h pixels at `at`. One ImageData over them, made
  // again only when the program's memory is replaced (it grew), or the
  // pixels moved or resized.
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
    if (w === target.width && h === target.height) screenContext.putImageData(image, 0, 0, x, y, rw, rh);
    pictureStale = true;
  }

  // The live program spreads the screen a band of rows at a time and hands
  // each band over as it is made; rows [0, rows) of the band go at (x, y).
  let band = null;
  function showRows(buffer, at, w, h, x, y, rows, screenW, screenH) {
    if (!band || band.data.buffer !== buffer || band.data.byteOffset !== at || band.width !== w || band.height !== h)
      band = new ImageData(new Uint8ClampedArray(buffer, at, w * h * 4), w, h);
    if (screenW !== target.width || screenH !== target.height) return;
    if (rows === h) screenContext.putImageData(band, x, y);
    else screenContext.putImageData(band, x, y, 0, 0, w, rows);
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
  document.querySelector('main').appendChild(cursor);
  let cursorAt = null;
  // Asked for less motion, the cursor stays lit.
  const lessMotion = matchMedia('(prefers-reduced-motion: reduce)');
  let cursorCell = null;
  function makeCursorPicture() {
    const { pixels, w, h, halfPeriodMs } = cursorCell;
    const previous = cursor.src;
    const png = page.blinkingPicture(pixels, w, h, halfPeriodMs, lessMotion.matches);
    cursor.src = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
    if (previous) URL.revokeObjectURL(previous);
  }
  lessMotion.addEventListener('change', () => {
    if (cursorCell) makeCursorPicture();
  });
  function setCursorCell(pixels, x, y, w, h, halfPeriodMs) {
    // The program's memory may move; the cell is kept for a picture made again.
    cursorCell = { pixels: pixels.slice(), w, h, halfPeriodMs };
    makeCursorPicture();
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

  // What draws the canvas again after a resize when the live program does
  // not own it (the scrubber's pass).
  let redrawWith = null;

  // The largest 4:3 box the window holds beside the touch controls, at the
  // device's own pixels.
  function layout() {
    const touch = page.input.touch;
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
    // Below a portrait screen the side keeps at least its least height and
    // grows into whatever the screen leaves, so the end's controls show whole.
    side.style.maxHeight = '';
    if (touch && portrait) h -= parseFloat(getComputedStyle(side).minHeight) || side.offsetHeight;
    else if (touch) w -= side.offsetWidth;
    w = Math.max(1, w);
    h = Math.max(1, h);
    if (w * 3 > h * 4) w = Math.round((h * 4) / 3);
    else h = Math.round((w * 3) / 4);
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    if (touch && portrait) side.style.maxHeight = Math.max(0, window.innerHeight - said - h) + 'px';
    const ratio = window.devicePixelRatio || 1;
    target.width = Math.max(1, Math.round(w * ratio));
    target.height = Math.max(1, Math.round(h * ratio));
    // A canvas given a new size is blank until the program draws it again.
    if (runtimeReady) (redrawWith || Module._page_redraw)();
    placeCursor();
  }
  window.addEventListener('resize', layout);

  function toggleFullscreen() {
    const asked = document.fullscreenElement
      ? document.exitFullscreen()
      : document.documentElement.requestFullscreen && document.documentElement.requestFullscreen();
    if (asked && asked.catch) asked.catch(() => {});
  }
  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () =>
    fullscreenButton.setAttribute('aria-pressed', String(Boolean(document.fullscreenElement))),
  );

  return {
    show,
    showRows,
    size: () => [target.width, target.height],
    // The canvas's pixels as shown (for tests and checks).
    shownPixels: () => screenContext.getImageData(0, 0, target.width, target.height),
    putPicture,
    shownPicture,
    setCursorCell,
    showCursor,
    layout,
    toggleFullscreen,
    setRedraw: (draw) => {
      redrawWith = draw;
    },
    markRuntimeReady: () => {
      runtimeReady = true;
    },
  };
})(demoPage);
