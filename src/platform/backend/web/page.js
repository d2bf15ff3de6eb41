// The page around KESTRIM: the canvas laid out by the program, keys and mouse
// into the program, its speaker, speech and files, and the buttons outside
// the picture. Module.page is what the program calls.
'use strict';

(function () {
  const W = 640, H = 480;
  const RUN_DIR = '/kestrim';
  const SEED_DIR = '/seed';
  // What may be brought in, and what is taken out, compared without case.
  const BRING_IN = ['kestrim.m0', 'kestrim.ch', 'kestrim.ind', 'kestrim.dat', 'help.hlp',
                    'chip.map'];
  const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];

  const params = new URLSearchParams(location.search);
  const speechWanted = params.get('speech') === '1';

  const screenBox = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');

  let image = null;          // the program's RGBA pixels, seen through the heap
  let running = false;       // the program has started and not ended
  let halted = false;        // files are being replaced: the program must not go on
  let persistent = false;    // the run directory lives in the browser's store
  let wake = null;           // ends the program's current wait
  let saveRequest = null;    // resolves once the program has written its files
  let savePending = null;    // the request the program is carrying out
  let callingIn = false;     // the page runs the program's save itself
  let lastLine = '';
  const state = { firstFrameMs: null, saves: 0, synced: 0, waiting: false, frames: 0 };

  function say(text) { message.textContent = text; }

  // ---- The picture ------------------------------------------------------

  // The picture box in device pixels goes to the program, which lays the
  // picture out in it (the largest whole-number scale while it fills most
  // of the box, else filling it with sharp pixels) and places the canvas
  // through placePicture. A box larger than the program may draw is
  // drawn smaller and enlarged by the browser.
  const MAX_DRAWN = 2560 * 1920;
  const WHOLE_PIXELS_KEY = 'kestrim.wholePixels';
  const wholePixelsBox = document.getElementById('whole-pixels');
  let drawRatio = 1;         // device pixels the program draws per CSS pixel
  let placed = false;        // the program has placed the picture
  let programReady = false;  // the program's functions can be called
  function storedWholePixels() {
    try { return localStorage.getItem(WHOLE_PIXELS_KEY) === '1'; } catch (e) { return false; }
  }
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const cw = screenBox.clientWidth, ch = screenBox.clientHeight;
    drawRatio = Math.min(ratio, Math.sqrt(MAX_DRAWN / Math.max(1, cw * ratio * ch * ratio)) * ratio);
    const bw = Math.floor(cw * drawRatio), bh = Math.floor(ch * drawRatio);
    if (programReady) {
      Module._kestrim_set_space(bw, bh, wholePixelsBox && wholePixelsBox.checked ? 1 : 0);
      wakeProgram();
    }
    if (!placed) {
      // Until the program's first picture: blank, at 1:1 in the middle.
      canvas.style.width = W + 'px';
      canvas.style.height = H + 'px';
      canvas.style.left = Math.floor((cw - W) / 2) + 'px';
      canvas.style.top = Math.floor((ch - H) / 2) + 'px';
    }
  }
  // The picture at (x, y) in the box, w x h device pixels, drawn as
  // drawnW x drawnH (smaller when the browser enlarges it pixel for pixel).
  function placePicture(x, y, w, h, drawnW, drawnH) {
    placed = true;
    if (canvas.width !== drawnW || canvas.height !== drawnH) {
      canvas.width = drawnW;
      canvas.height = drawnH;
      image = null;
    }
    canvas.style.width = (w / drawRatio) + 'px';
    canvas.style.height = (h / drawRatio) + 'px';
    canvas.style.left = (x / drawRatio) + 'px';
    canvas.style.top = (y / drawRatio) + 'px';
    // Enlarged by a whole number pixel for pixel; a picture the browser
    // must stretch by a fraction (a box too large to draw) is smoothed.
    const sharp = drawRatio === (window.devicePixelRatio || 1);
    canvas.style.imageRendering = sharp ? '' : 'auto';
  }
  if (wholePixelsBox) {
    wholePixelsBox.checked = storedWholePixels();
    wholePixelsBox.addEventListener('change', () => {
      try { localStorage.setItem(WHOLE_PIXELS_KEY, wholePixelsBox.checked ? '1' : '0'); }
      catch (e) { /* not kept: the box still holds for this visit */ }
      layOut();
      screenBox.focus();
    });
  }
  if (window.ResizeObserver) new ResizeObserver(() => layOut()).observe(screenBox);
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);

  function fullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().catch(() => say('The browser refused full screen.'));
    }
    screenBox.focus();
  }

  // ---- Keys and mouse ---------------------------------------------------

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
           (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) | (e.metaKey ? 16 : 0);
  }

  function wakeProgram() {
    if (wake) { const w = wake; wake = null; w(); }
  }

  screenBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.altKey) { e.preventDefault(); fullScreen(); return; }
    if (!running || halted || e.isComposing) return;
    startAudio();
    // A key the program takes has no other meaning here: F1 is not the
    // browser's help, Backspace does not go back, Tab stays on the picture.
    // Straight into the program: ccall would wait for the program's own
    // wait to finish and answer too late for preventDefault.
    const buffer = Module._kestrim_key_buffer();
    Module.stringToUTF8(e.key, buffer, 64);
    if (Module._kestrim_key_down(buffer, modifiers(e), e.repeat ? 1 : 0)) {
      e.preventDefault();
      wakeProgram();
    }
  });

  // The screen pixel under the pointer, by the program's own inverse of
  // its drawing: the one whose colour the device pixel there shows.
  function pointerAt(e) {
    const r = screenBox.getBoundingClientRect();
    const at = Module._kestrim_screen_pixel_at(Math.floor((e.clientX - r.left) * drawRatio),
                                               Math.floor((e.clientY - r.top) * drawRatio));
    return [at % W, Math.floor(at / W)];
  }
  const BUTTON_BITS = { 0: 1, 1: 4, 2: 2 };  // left, middle, right

  canvas.addEventListener('pointermove', (e) => {
    if (!running) return;
    const [x, y] = pointerAt(e);
    Module._kestrim_pointer_move(x, y);
    wakeProgram();
  });
  canvas.addEventListener('pointerdown', (e) => {
    screenBox.focus();
    startAudio();
    if (!running || !(e.button in BUTTON_BITS)) return;
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = pointerAt(e);
    Module._kestrim_pointer_move(x, y);
    Module._kestrim_pointer_button(BUTTON_BITS[e.button], 1);
    wakeProgram();
  });
  canvas.addEventListener('pointerup', (e) => {
    if (!running || !(e.button in BUTTON_BITS)) return;
    const [x, y] = pointerAt(e);
    Module._kestrim_pointer_move(x, y);
    Module._kestrim_pointer_button(BUTTON_BITS[e.button], 0);
    wakeProgram();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // A pointer the page does not see as a mouse (a finger, touch.js) moved
  // to a place of the page, and with bit a button pressed or let go there.
  function pointerFrom(clientX, clientY, bit, down) {
    if (!running) return;
    if (down) startAudio();
    const [x, y] = pointerAt({ clientX: clientX, clientY: clientY });
    Module._kestrim_pointer_move(x, y);
    if (bit) Module._kestrim_pointer_button(bit, down ? 1 : 0);
    wakeProgram();
  }

  // ---- The speaker ------------------------------------------------------

  let audio = null, oscillator = null, audioAwake = false;
  // Browsers allow sound only after the user did something on the page.
  function startAudio() {
    if (audio || !window.AudioContext) return;
    try { audio = new AudioContext(); } catch (e) { audio = null; }
    audioAwake = true;
    if (!oscillator) quietAudio();
  }
  // A running context keeps the browser's audio threads busy even when it
  // plays nothing, so it runs only while a tone sounds. The context takes
  // the requests in the order made, so the last one made is what it does.
  function quietAudio() {
    if (!audio || !audioAwake) return;
    audioAwake = false;
    audio.suspend().catch(() => {});
  }
  function wakeAudio() {
    if (!audio || audioAwake) return;
    audioAwake = true;
    audio.resume().catch(() => {});
  }
  function tone(frequency) {
    if (oscillator) { oscillator.stop(); oscillator.disconnect(); oscillator = null; }
    if (!audio) return;
    if (frequency <= 0 || frequency * 2 > audio.sampleRate) { quietAudio(); return; }
    wakeAudio();
    const gain = audio.createGain();
    gain.gain.value = 0.12;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    oscillator.connect(gain);
    oscillator.start();
  }

  // ---- Speech -----------------------------------------------------------

  // The text is spoken whole; the program goes on when it has been spoken.
  // A synthesis that never reports the end does not hold it for ever.
  function speak(text) {
    state.spoken = (state.spoken || []).concat([text]);
    const synthesis = window.speechSynthesis;
    if (!synthesis || !window.SpeechSynthesisUtterance) return Promise.resolve();
    return new Promise((resolve) => {
      const utterance = new SpeechSynthesisUtterance(text);
      const limit = setTimeout(resolve, 3000 + 200 * text.length);
      const done = () => { clearTimeout(limit); resolve(); };
      utterance.onend = done;
      utterance.onerror = done;
      synthesis.speak(utterance);
    });
  }

  // ---- Waiting ----------------------------------------------------------

  // idle: the program waits for the user (not for a delay of its own).
  function waitForEvent(ms, idle) {
    if (halted) return new Promise(() => {});
    state.waiting = !!idle;
    return new Promise((resolve) => {
      const done = () => { state.waiting = false; resolve(); };
      const timer = setTimeout(() => { wake = null; done(); }, ms);
      wake = () => { clearTimeout(timer); done(); };
    });
  }

  // A turn of the browser's event loop without the clamping of short timers.
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const r = yielded.shift(); if (r) r(); };
  function yieldToBrowser() {
    if (halted) return new Promise(() => {});
    return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
  }

  // ---- Files ------------------------------------------------------------

  function FS() { return Module.FS; }

  function nameIn(dir, name) {
    const lower = name.toLowerCase();
    for (const n of FS().readdir(dir)) {
      if (n.toLowerCase() === lower && FS().isFile(FS().stat(dir + '/' + n).mode)) return n;
    }
    return null;
  }

  // Writing the store follows every change of the run directory; one
  // writing at a time, and another after it when more changed meanwhile.
  let dirty = false, syncing = null;
  function markChanged() {
    if (!persistent) return;
    dirty = true;
    if (!syncing) syncing = Promise.resolve().then(syncLoop);
  }
  async function syncLoop() {
    while (dirty) {
      dirty = false;
      await new Promise((resolve) => FS().syncfs(false, (err) => {
        if (err) say('The browser did not keep the files: ' + err);
        else state.synced++;
        resolve();
      }));
    }
    syncing = null;
  }
  function filesWritten() { return syncing || Promise.resolve(); }

  function watchRunDirectory() {
    const fs = FS();
    const inRun = (p) => typeof p === 'string' ? p.startsWith(RUN_DIR + '/') || !p.startsWith('/')
                                               : true;
    for (const op of ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'close']) {
      const original = fs[op];
      fs[op] = function (...args) {
        const result = original.apply(this, args);
        const target = args[0] && args[0].path !== undefined ? args[0].path : args[0];
        if (inRun(target)) markChanged();
        return result;
      };
    }
  }

  async function enterRunDirectory() {
    const fs = FS();
    fs.mkdir(RUN_DIR);
    try {
      fs.mount(fs.filesystems.IDBFS, {}, RUN_DIR);
      await new Promise((resolve, reject) =>
        fs.syncfs(true, (err) => (err ? reject(err) : resolve())));
      persistent = true;
    } catch (err) {
      say('This browser keeps no files for this page; what KESTRIM learns lasts until the ' +
          'tab closes. (' + err + ')');
      try { fs.unmount(RUN_DIR); } catch (e) { /* not mounted */ }
    }
    // Permissions mean nothing in the browser's store; a file the program
    // could not read or write again would only be lost to it.
    for (const name of fs.readdir(RUN_DIR)) {
      const p = RUN_DIR + '/' + name, mode = fs.stat(p).mode;
      if (fs.isFile(mode) && (mode & 0o600) !== 0o600) fs.chmod(p, (mode & 0o7777) | 0o600);
    }
    // A file already there, in any case of its name, is what KESTRIM has
    // learned: it is never replaced by the program's own copy.
    for (const name of fs.readdir(SEED_DIR)) {
      if (name === '.' || name === '..' || nameIn(RUN_DIR, name)) continue;
      fs.writeFile(RUN_DIR + '/' + name, fs.readFile(SEED_DIR + '/' + name));
    }
    fs.chdir(RUN_DIR);
    watchRunDirectory();
    markChanged();
    await filesWritten();
    return persistent;
  }

  function requestSave() {
    if (!running) return Promise.resolve();
    return new Promise((resolve) => {
      const earlier = saveRequest;
      saveRequest = () => { if (earlier) earlier(); resolve(); };
      wakeProgram();
    });
  }

  async function takeOut() {
    await requestSave();
    await filesWritten();
    const found = LEARNED.map((wanted) => nameIn(RUN_DIR, wanted)).filter((n) => n);
    if (found.length < LEARNED.length) {
      say('KESTRIM has learned nothing yet.');
      return;
    }
    let zip;
    try {
      zip = await KestrimFiles.makeZip(found.map((n) => [n, FS().readFile(RUN_DIR + '/' + n)]));
    } catch (e) {
      say('Nothing was taken out: ' + e.message);
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(zip.blob);
    link.download = zip.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    say('Taken out: ' + zip.name + ', with the ' + found.length + ' learned files.');
  }

  async function bringIn(files) {
    const chosen = [], refused = [];
    const zipped = files.length === 1 && await KestrimFiles.isZip(files[0]);
    for (const f of files) {
      (zipped || BRING_IN.includes(f.name.toLowerCase()) ? chosen : refused).push(f);
    }
    if (refused.length) {
      say('Not a KESTRIM file: ' + refused.map((f) => f.name).join(', ') +
          '. KESTRIM takes the zip it gave out (alone), or KESTRIM.m0, KESTRIM.ch, kestrim.ind, ' +
          'kestrim.dat, help.hlp and chip.map.');
    }
    if (!chosen.length) return;
    let contents;
    try {
      contents = await KestrimFiles.readChosen(chosen);
    } catch (e) {
      say(e.message);
      return;
    }
    // The program stops where it is, so that nothing it still has in memory
    // is written over the files brought in; it starts again with them.
    halted = true;
    for (const [name, bytes] of contents) {
      const old = nameIn(RUN_DIR, name);
      if (old) FS().unlink(RUN_DIR + '/' + old);
      FS().writeFile(RUN_DIR + '/' + name, bytes);
    }
    markChanged();
    await filesWritten();
    location.reload();
  }

  // ---- Start and end ----------------------------------------------------

  async function finish(code) {
    running = false;
    tone(0);
    await filesWritten();
    document.getElementById('ended-text').textContent =
        (lastLine || 'KESTRIM has ended.') + ' Everything it learned is kept.';
    document.getElementById('ended').hidden = false;
    document.getElementById('start-again').focus();
  }

  // The tab is going: the learned files go into the store at once, in one
  // transaction started here, as the page may not live to see a full sync.
  function storeLearnedNow() {
    const db = persistent && FS().filesystems.IDBFS.dbs[RUN_DIR];
    if (!db) return;
    const transaction = db.transaction(['FILE_DATA'], 'readwrite');
    const store = transaction.objectStore('FILE_DATA');
    for (const wanted of LEARNED) {
      const name = nameIn(RUN_DIR, wanted);
      if (!name) continue;
      const p = RUN_DIR + '/' + name, stat = FS().stat(p);
      store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS().readFile(p) }, p);
    }
    // Sent off now, not when the page's task ends, which it may not.
    if (transaction.commit) transaction.commit();
  }

  window.addEventListener('pagehide', () => {
    if (!running || halted) return;
    callingIn = true;
    try {
      Module._kestrim_save_now();
      storeLearnedNow();
    } catch (e) {
      // The program could not save; its last save stands.
      console.warn('KESTRIM could not save as the tab went: ' + e);
    } finally {
      callingIn = false;
    }
  });

  document.getElementById('start-again').addEventListener('click', () => location.reload());
  document.getElementById('take-out').addEventListener('click', () => { takeOut(); });
  document.getElementById('bring-in').addEventListener('change', (e) => {
    bringIn(Array.from(e.target.files));
    e.target.value = '';
  });
  document.getElementById('full-screen').addEventListener('click', fullScreen);
  const speechBox = document.getElementById('speech');
  speechBox.checked = speechWanted;
  speechBox.addEventListener('change', () => {
    const p = new URLSearchParams(location.search);
    if (speechBox.checked) p.set('speech', '1'); else p.delete('speech');
    location.search = p.toString();
  });

  window.Module = {
    canvas: canvas,
    arguments: speechWanted ? ['-S'] : [],
    print: (text) => { lastLine = text.trim() || lastLine; console.log(text); },
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => { running = true; programReady = true; },
    onAbort: (what) => { running = false; say('KESTRIM stopped: ' + what); },
    page: {
      state: state,
      waitForEvent: waitForEvent,
      yieldToBrowser: yieldToBrowser,
      speak: speak,
      enterRunDirectory: enterRunDirectory,
      finish: finish,
      tone: tone,
      showDisplay: () => {
        layOut();
        screenBox.focus();
      },
      placePicture: placePicture,
      putArea: (ptr, drawnW, drawnH, x, y, w, h) => {
        if (!image || image.data.byteOffset !== ptr || image.width !== drawnW ||
            image.height !== drawnH || image.data.buffer !== Module.HEAPU8.buffer) {
          image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, ptr,
                                                      drawnW * drawnH * 4), drawnW, drawnH);
        }
        context.putImageData(image, 0, 0, x, y, w, h);
        if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
        state.frames = (state.frames || 0) + 1;
      },
      setBorder: (r, g, b) => { screenBox.style.background = `rgb(${r},${g},${b})`; },
      // Taken once: the save itself waits (its button lights), and those
      // waits must not start it again.
      takeSaveRequest: () => {
        if (!saveRequest) return false;
        savePending = saveRequest;
        saveRequest = null;
        return true;
      },
      saved: () => {
        state.saves++;
        const r = savePending;
        savePending = null;
        markChanged();
        if (r) r();
      },
      filesWritten: filesWritten,
      requestSave: requestSave,
      isRunning: () => running,
      callingIn: () => callingIn,
      say: say,
      pointer: pointerFrom,
    },
  };
  layOut();
})();
