// Saving and sharing a run: Save GIF (the run as an animated GIF, made in
// the page from the run's log by the recorder's own code, a slice between
// frames so the page stays live), Save picture (a pass's picture at 4:3,
// spread as the window spreads it) and Share with those files where the
// system's share sheet takes them. The run is replayed beside the live
// program (web/page_replay.cpp), so nothing is kept but the run's log.
// Needs, when called, the program's Module exports and demoPage.run for the
// status line.
'use strict';

var demoPage = window.demoPage || {};

demoPage.save = (function (page) {
  const demoName = document.title;
  const ticksPerSecond = 1 / 0.05492549321979919;
  // A GIF of a longer run holds its last minute, as demo_record --from would.
  const gifPasses = Math.floor(60 * ticksPerSecond);
  const gifWidth = 640;
  const gifHeight = 480;
  const pictureWidth = 1280;
  const pictureHeight = 960;

  const saves = document.getElementById('saves');
  const saveGif = document.getElementById('save-gif');
  const savePicture = document.getElementById('save-picture');
  const share = document.getElementById('share');
  const gifNote = document.getElementById('gif-note');
  const gifProgress = document.getElementById('gif-progress');

  // The run offered, and the one open for replay: its compact form and the
  // passes it shows. The replay is opened only when asked for (it takes a
  // few megabytes), and closed when a new run starts.
  let offered = null;
  let opened = null;
  let passes = 0;
  function openReplay(run) {
    if (opened === run) return passes;
    const bytes = new TextEncoder().encode(run);
    const at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    passes = Module._page_replay_open(at, bytes.length);
    Module._free(at);
    opened = passes > 0 ? run : null;
    return passes;
  }

  // The pass whose picture Save picture saves: the last one, or the one the
  // scrubber shows.
  let chosenPass = () => passes - 1;
  function gifFrom() {
    return passes > gifPasses ? passes - gifPasses : 0;
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function pictureBlob(pass) {
    const at = Module._page_replay_spread(pass, pictureWidth, pictureHeight);
    if (!at) return Promise.resolve(null);
    const canvas = document.createElement('canvas');
    canvas.width = pictureWidth;
    canvas.height = pictureHeight;
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, at, pictureWidth * pictureHeight * 4);
    canvas.getContext('2d').putImageData(new ImageData(pixels.slice(), pictureWidth, pictureHeight), 0, 0);
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }
  const pictureName = (pass) => `${demoName}-pass-${String(pass).padStart(5, '0')}.png`;

  // The GIF, made a slice of about 10 ms at a time between the page's frames.
  let gifMaking = null;
  let gifMade = null; // { run, blob }
  function makeGif() {
    if (gifMade && gifMade.run === opened) return Promise.resolve(gifMade.blob);
    if (gifMaking) return gifMaking;
    const run = opened;
    const from = gifFrom();
    Module._page_gif_begin(from, gifWidth, gifHeight);
    gifProgress.max = passes;
    gifProgress.value = 0;
    gifProgress.hidden = false;
    saveGif.disabled = true;
    gifMaking = new Promise((resolve) => {
      const slice = () => {
        const start = performance.now();
        let done;
        do done = Module._page_gif_make(4);
        while (done >= 0 && performance.now() - start < 10);
        if (done >= 0) {
          gifProgress.value = done;
          setTimeout(slice, 0);
          return;
        }
        const at = Module._page_gif_data();
        const bytes = Module.HEAPU8.slice(at, at + Module._page_gif_size());
        Module._page_gif_end();
        const blob = new Blob([bytes], { type: 'image/gif' });
        gifMade = { run, blob };
        gifMaking = null;
        gifProgress.hidden = true;
        saveGif.disabled = false;
        resolve(blob);
      };
      setTimeout(slice, 0);
    });
    return gifMaking;
  }
  const gifName = () => `${demoName}-${passes}-passes.gif`;

  const ready = () => Boolean(offered && openReplay(offered) > 0);
  saveGif.addEventListener('click', () => {
    if (ready()) makeGif().then((blob) => download(blob, gifName()));
  });
  savePicture.addEventListener('click', () => {
    if (!ready()) return;
    const pass = chosenPass();
    pictureBlob(pass).then((blob) => blob && download(blob, pictureName(pass)));
  });

  // Share: the link with the GIF if one is made, else the picture, where the
  // share sheet takes files; the link alone elsewhere.
  let sharedPicture = null; // { run, pass, file }, made ahead so Share answers the tap at once
  function preparePicture() {
    if (typeof navigator.share !== 'function' || typeof navigator.canShare !== 'function' || !ready()) return;
    const pass = chosenPass();
    const run = opened;
    if (sharedPicture && sharedPicture.run === run && sharedPicture.pass === pass) return;
    pictureBlob(pass).then((blob) => {
      if (blob) sharedPicture = { run, pass, file: new File([blob], pictureName(pass), { type: 'image/png' }) };
    });
  }
  function shareRun(url) {
    const asked = { title: demoName, url };
    let file = null;
    if (gifMade && gifMade.run === opened) file = new File([gifMade.blob], gifName(), { type: 'image/gif' });
    else if (sharedPicture && sharedPicture.run === opened && sharedPicture.pass === chosenPass()) file = sharedPicture.file;
    if (file && typeof navigator.canShare === 'function' && navigator.canShare({ files: [file] })) asked.files = [file];
    return navigator.share(asked).catch(() => {});
  }

  // The ended or held page offers the run it showed.
  function offer(run, shown) {
    offered = shown > 0 ? run : null;
    if (opened !== offered) passes = shown;
    saves.hidden = !offered;
    gifNote.textContent = offered && gifFrom() > 0 ? `The GIF holds the last minute, from pass ${gifFrom()}.` : '';
    page.screen.layout();
    preparePicture();
  }

  // A new run lets the last one's replay go, unless the scrubber holds it.
  function close(keep) {
    if (keep) return;
    offered = opened = gifMade = sharedPicture = null;
    Module._page_replay_close();
  }

  // While the scrubber shows a pass, its picture and the run's GIF can be
  // saved before the run has ended.
  function showSaves(on) {
    if (on && opened) offered = opened;
    saves.hidden = !(on && opened);
    page.screen.layout();
    if (on && opened) gifNote.textContent = gifFrom() > 0 ? `The GIF holds the last minute, from pass ${gifFrom()}.` : '';
  }

  return {
    offer,
    close,
    showSaves,
    openReplay,
    shareRun,
    preparePicture,
    get passes() {
      return passes;
    },
    chooseFrom: (choose) => {
      chosenPass = choose;
    },
    gifFrom,
    share,
  };
})(demoPage);
