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
  const state = { firstFrameMs: null, saves: 0, synced: 0, waiting: false, frames: 0,
                  exitStatus: null };

  // The message line: what the page has to tell, one line a topic, the
  // lasting ones (the store, the tabs, speech) above the passing note of the
  // last thing done.
  const told = new Map();
  function tell(topic, text) {
    if (text) told.set(topic, text); else told.delete(topic);
    message.textContent = Array.from(told.values()).join('\n');
  }
  function say(text) { tell('note', text); }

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
    // browser's help, Backspace does not go back. Tab it does not take: it
    // moves on to the page's controls.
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

  // Worked by touch, the page has the program draw no arrow: a finger needs
  // none, and the arrow would stay over the text it was lifted from.
  function touchChanged() {
    if (!programReady) return;
    Module._kestrim_set_touch(document.documentElement.classList.contains('touch') ? 1 : 0);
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

  // Said once: a browser that refuses one phrase mostly refuses them all.
  let speechTold = false;
  function speechRefused(why) {
    if (speechTold || why === 'interrupted' || why === 'canceled') return;
    speechTold = true;
    tell('speech', 'The browser refused to speak (' + (why || 'no reason given') +
         '): KESTRIM goes on without speech.');
  }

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
      utterance.onerror = (e) => { speechRefused(e && e.error); done(); };
      synthesis.speak(utterance);
    });
  }

  // ---- Waiting ----------------------------------------------------------

  // While halted the program's waits do not end; they end when it may go on.
  const heldBack = [];
  function goOn() {
    halted = false;
    for (const resolve of heldBack.splice(0)) resolve();
    wakeProgram();
  }

  // idle: the program waits for the user (not for a delay of its own).
  function waitForEvent(ms, idle) {
    if (halted) return new Promise((resolve) => heldBack.push(resolve));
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
    if (halted) return new Promise((resolve) => heldBack.push(resolve));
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

  // Settles with the promise's value, or with the fallback once the time is
  // up: nothing the page does as the user asks waits for ever.
  function withinTime(promise, ms, fallback) {
    let timer = null;
    return Promise.race([
      promise,
      new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); }),
    ]).finally(() => clearTimeout(timer));
  }

  // The browser's store as this tab found it: the open database (null when
  // there is none), the files it held, and what each stored file was when
  // it was written, so that a write puts only what changed.
  const store = { db: null, found: new Map(), written: new Map(), failed: false, why: '' };

  async function openStore() {
    const opened = await KestrimStore.open();
    if (opened.ok) {
      store.db = opened.db;
      store.found = opened.files;
    } else {
      store.why = opened.why;
      tell('store', 'This browser keeps nothing for this page (' + opened.why + '): what ' +
           'KESTRIM learns is lost when the tab closes. "Take files out" keeps it.');
    }
    persistent = !!store.db;
  }

  // Reading a file for the store is no change of it.
  let readingForStore = false;
  function fileRecord(path) {
    const stat = FS().stat(path);
    readingForStore = true;
    try {
      return { timestamp: stat.mtime, mode: stat.mode, contents: FS().readFile(path) };
    } finally {
      readingForStore = false;
    }
  }

  // The run directory's changes since the last write that reached the store.
  function changes() {
    const puts = [], removes = [], seen = new Set();
    for (const name of FS().readdir(RUN_DIR)) {
      const path = RUN_DIR + '/' + name;
      if (name === '.' || name === '..' || !FS().isFile(FS().stat(path).mode)) continue;
      seen.add(path);
      const stat = FS().stat(path);
      const before = store.written.get(path);
      if (!before || before.timestamp.getTime() !== stat.mtime.getTime() ||
          before.size !== stat.size) {
        puts.push([path, fileRecord(path)]);
      }
    }
    for (const path of store.written.keys()) if (!seen.has(path)) removes.push(path);
    return { puts, removes };
  }

  // Only the tab that runs KESTRIM writes the store: another tab's files
  // would be written over what this one learns.
  async function writeStore(puts, removes) {
    if (!KestrimTab.held()) return { ok: false, why: 'KESTRIM runs in another tab' };
    if (!puts.length && !removes.length) return { ok: true };
    return KestrimStore.write(store.db, puts, removes);
  }

  function remember(puts, removes) {
    for (const [path, record] of puts) {
      store.written.set(path, { timestamp: record.timestamp, size: record.contents.length });
    }
    for (const path of removes) store.written.delete(path);
  }

  // A failed write leaves the program as it was and says so; what was not
  // written is tried again with the next.
  function storeResult(result) {
    if (result.ok) {
      if (store.failed) tell('store', '');
      store.failed = false;
      state.synced++;
      return;
    }
    store.failed = true;
    store.why = result.why;
    tell('store', 'What KESTRIM learned could not be kept in the browser (' + result.why +
         '). "Take files out" still gives it.');
  }

  // Writing the store follows every change of the run directory; one
  // writing at a time, and another after it when more changed meanwhile.
  let dirty = false, syncing = null;
  let seeded = false;  // the run directory as the tab found it is in the store
  function markChanged() {
    if (!persistent) return;
    dirty = true;
    if (!syncing) syncing = Promise.resolve().then(syncLoop);
  }
  async function syncLoop() {
    while (dirty) {
      dirty = false;
      const { puts, removes } = changes();
      const result = await writeStore(puts, removes);
      if (result.ok) remember(puts, removes);
      storeResult(result);
      if (result.ok) {
        // The first write is the directory as the tab found it; a learned
        // file written after it is something learned.
        const learned = learnedPaths();
        if (seeded && puts.some(([p]) => learned.includes(p))) keepStore();
        seeded = true;
      }
    }
    syncing = null;
  }
  // Every write ends within the store's limit, so this does too.
  function filesWritten() { return syncing || Promise.resolve(); }

  function learnedPaths() {
    return LEARNED.map((n) => nameIn(RUN_DIR, n)).filter(Boolean).map((n) => RUN_DIR + '/' + n);
  }

  // Asked once, when something is first learned: a store the browser may
  // clear when it runs short of space is not one to rely on.
  let keepAsked = false;
  function keepStore() {
    const storage = navigator.storage;
    if (keepAsked || !storage || !storage.persist || !storage.persisted) return;
    keepAsked = true;
    navigator.storage.persisted().then((already) => already || navigator.storage.persist())
      .then((kept) => {
        if (!kept) {
          tell('keep', 'The browser may clear what KESTRIM learned when it runs short of ' +
               'space; "Take files out" keeps a copy.');
        }
      }, () => {});
  }

  function watchRunDirectory() {
    const fs = FS();
    const inRun = (p) => typeof p === 'string' ? p.startsWith(RUN_DIR + '/') || !p.startsWith('/')
                                               : true;
    for (const op of ['write', 'rename', 'unlink', 'truncate', 'ftruncate', 'close']) {
      const original = fs[op];
      fs[op] = function (...args) {
        const result = original.apply(this, args);
        const target = args[0] && args[0].path !== undefined ? args[0].path : args[0];
        // A file closed after reading only is as it was.
        const readOnly = op === 'close' && args[0] && (args[0].flags & 3) === 0;
        if (!readingForStore && !readOnly && inRun(target)) markChanged();
        return result;
      };
    }
  }

  // Files brought in to a page without a store wait in the tab's session
  // for the start that uses them.
  const HANDED_ON = 'kestrim-brought-in';
  function handedOn() {
    try {
      const text = sessionStorage.getItem(HANDED_ON);
      sessionStorage.removeItem(HANDED_ON);
      if (!text) return null;
      return JSON.parse(text).map(([name, data]) =>
        [name, Uint8Array.from(atob(data), (c) => c.charCodeAt(0))]);
    } catch (e) {
      return null;
    }
  }

  async function enterRunDirectory() {
    const fs = FS();
    fs.mkdir(RUN_DIR);
    for (const [path, record] of store.found) {
      if (!path.startsWith(RUN_DIR + '/') || !record || !record.contents) continue;
      const name = path.slice(RUN_DIR.length + 1);
      if (!name || name.includes('/')) continue;
      try {
        fs.writeFile(path, record.contents);
        fs.chmod(path, record.mode & 0o7777);
        fs.utime(path, record.timestamp, record.timestamp);
        store.written.set(path, { timestamp: fs.stat(path).mtime, size: record.contents.length });
      } catch (e) {
        console.warn('KESTRIM could not take ' + path + ' from the store: ' + e);
      }
    }
    for (const [name, data] of handedOn() || []) {
      const old = nameIn(RUN_DIR, name);
      if (old) fs.unlink(RUN_DIR + '/' + old);
      fs.writeFile(RUN_DIR + '/' + name, data);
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

  // The program saves between two turns of its loops; one that does not
  // come to it in time leaves the files as they are.
  function requestSave() {
    if (!running) return Promise.resolve();
    return withinTime(new Promise((resolve) => {
      const earlier = saveRequest;
      saveRequest = () => { if (earlier) earlier(); resolve(); };
      wakeProgram();
    }), KestrimStore.LIMIT_MS);
  }

  async function takeOut() {
    if (!Module.FS) {
      say(KestrimTab.held() ? 'KESTRIM has not started yet.'
                            : 'KESTRIM runs in another tab: take its files out there.');
      return;
    }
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

  function unreadable(f, e) {
    return new Error(f.name + ' could not be read (' +
                     (e && e.name === 'NotFoundError' ? 'it is a folder, or it was moved or removed'
                                                      : (e && e.message) || String(e)) + ')');
  }

  // The chosen files as name -> bytes, each read whole: the members of one
  // zip, or the loose files. Throws an Error that names the file that could
  // not be read, and why.
  async function readChosen(files, zipped) {
    if (zipped) return Array.from(await KestrimFiles.readChosen(files));
    const read = [];
    for (const f of files) {
      try {
        read.push([f.name, new Uint8Array(await f.arrayBuffer())]);
      } catch (e) {
        throw unreadable(f, e);
      }
    }
    return read;
  }

  const BROUGHT_IN = 'kestrim-brought-in-note';

  async function bringIn(files) {
    if (!running || halted) {
      if (!KestrimTab.held()) say('KESTRIM runs in another tab: bring the files in there.');
      return;
    }
    let zipped = false;
    try {
      zipped = files.length === 1 && await KestrimFiles.isZip(files[0]);
    } catch (e) {
      say('Nothing was brought in: ' + unreadable(files[0], e).message + '.');
      return;
    }
    const chosen = [], refused = [];
    for (const f of files) {
      (zipped || BRING_IN.includes(f.name.toLowerCase()) ? chosen : refused).push(f);
    }
    if (refused.length) {
      say('Not a KESTRIM file: ' + refused.map((f) => f.name).join(', ') +
          '. KESTRIM takes the zip it gave out (alone), or KESTRIM.m0, KESTRIM.ch, kestrim.ind, ' +
          'kestrim.dat, help.hlp and chip.map.');
    }
    if (!chosen.length) return;
    // Every file is read whole before anything changes: one that cannot be
    // leaves the program and the store as they were.
    let contents;
    try {
      contents = await readChosen(chosen, zipped);
    } catch (e) {
      say(/nothing was brought in/i.test(e.message) ? e.message
                                                   : 'Nothing was brought in: ' + e.message + '.');
      return;
    }
    if (!running || halted) return;
    // What the program learned since its last save is kept first; then it
    // stops where it is, so that nothing it still has in memory is written
    // over the files brought in, and starts again with them.
    await requestSave();
    await filesWritten();
    halted = true;
    const names = contents.map(([name]) => name);
    if (store.db) {
      const puts = [], removes = [];
      for (const [name, data] of contents) {
        const old = nameIn(RUN_DIR, name);
        if (old && old !== name) removes.push(RUN_DIR + '/' + old);
        puts.push([RUN_DIR + '/' + name, { timestamp: new Date(), mode: 0o100644, contents: data }]);
      }
      const result = await writeStore(puts, removes);
      if (!result.ok) {
        say('Nothing was brought in: the files could not be kept in the browser (' +
            result.why + ').');
        goOn();
        return;
      }
    } else {
      try {
        sessionStorage.setItem(HANDED_ON, JSON.stringify(contents.map(([name, data]) =>
          [name, btoa(Array.from(data, (b) => String.fromCharCode(b)).join(''))])));
      } catch (e) {
        say('Nothing was brought in: without a store this browser cannot hold the files ' +
            'while KESTRIM starts again.');
        goOn();
        return;
      }
    }
    try { sessionStorage.setItem(BROUGHT_IN, names.join(', ')); } catch (e) { /* no note */ }
    location.reload();
  }

  function broughtInNote() {
    try {
      const names = sessionStorage.getItem(BROUGHT_IN);
      sessionStorage.removeItem(BROUGHT_IN);
      if (names) say('Brought in: ' + names + '.');
    } catch (e) { /* no session store: no note */ }
  }

  // ---- Start and end ----------------------------------------------------

  // What goodbye can truthfully say about the files.
  function keptNote() {
    if (!store.db) {
      return 'Nothing it learned is kept after this tab closes: "Take files out" keeps it.';
    }
    if (store.failed) {
      return 'What it learned could not be kept in the browser (' + store.why + '): ' +
             '"Take files out" still gives it.';
    }
    return 'Everything it learned is kept.';
  }

  function showEnded(text, note) {
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended-note').textContent = note;
    document.getElementById('ended').hidden = false;
    document.getElementById('start-again').focus();
  }

  async function finish(code) {
    running = false;
    tone(0);
    await filesWritten();
    // What was done before is no news beside the goodbye.
    say('');
    showEnded(lastLine || 'KESTRIM has ended.', keptNote());
  }

  // The program's end unwinds its stack with a throw of its exit status,
  // which surfaces where the program last went on after a wait: that is the
  // end it asked for, not a fault of the page, and is taken as said.
  const isExitStatus = (what) => !!what && what.name === 'ExitStatus' && 'status' in what;
  window.addEventListener('unhandledrejection', (e) => {
    if (!isExitStatus(e.reason)) return;
    e.preventDefault();
    state.exitStatus = e.reason.status;
  });
  window.addEventListener('error', (e) => {
    if (!isExitStatus(e.error)) return;
    e.preventDefault();
    state.exitStatus = e.error.status;
  });

  // The tab is going: the learned files go into the store at once, in one
  // transaction started here, as the page may not live to see a full sync.
  function storeLearnedNow() {
    if (!store.db || !KestrimTab.held()) return;
    const puts = learnedPaths().map((p) => [p, fileRecord(p)]);
    // Sent off now, not when the page's task ends, which it may not.
    KestrimStore.writeNow(store.db, puts);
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

  // Another tab asks to run KESTRIM: this one saves, and gives way only when
  // what it learned is in the store for the other to start with.
  async function giveWay() {
    if (running && !halted) {
      // Without a store there is nothing the other tab could start with.
      if (!store.db) {
        return 'this tab has no store to hand its files over in: take them out here and ' +
               'bring them in there';
      }
      await requestSave();
      await filesWritten();
      if (store.failed) return store.why;
      running = false;
      tone(0);
    }
    // A tab that gives way before its program started never starts it.
    halted = true;
    say('');
    showEnded('KESTRIM moved to another tab.', 'It goes on there with everything it learned here.');
    return true;
  }
  KestrimTab.onGiveWay(giveWay);

  // The lock is held elsewhere: this tab offers to take KESTRIM over.
  function offerMove() {
    return new Promise((resolve) => {
      const button = document.getElementById('move-here');
      tell('tabs', 'KESTRIM is open in another tab of this browser.');
      button.hidden = false;
      button.onclick = async () => {
        button.disabled = true;
        tell('tabs', 'Moving KESTRIM here...');
        // A tab that does not answer still gives the lock back as it closes.
        const silent = setTimeout(() => tell('tabs', 'The other tab does not answer; ' +
            'KESTRIM starts here as soon as that tab is closed.'), KestrimStore.LIMIT_MS * 2);
        const result = await KestrimTab.moveHere();
        clearTimeout(silent);
        button.disabled = false;
        if (result.moved) {
          button.hidden = true;
          tell('tabs', '');
          resolve();
        } else {
          tell('tabs', 'KESTRIM could not move here: the other tab could not keep what it ' +
               'learned (' + result.why + '). It goes on there.');
        }
      };
    });
  }

  // Browsers speak only once the visitor has done something on the page.
  function speechGate() {
    if (!speechWanted) return Promise.resolve();
    return new Promise((resolve) => {
      const gate = document.getElementById('gate');
      gate.hidden = false;
      gate.focus();
      const go = (e) => {
        if (e.type === 'keydown' && ['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) return;
        e.preventDefault();
        window.removeEventListener('keydown', go, true);
        gate.removeEventListener('click', go);
        gate.hidden = true;
        resolve();
      };
      window.addEventListener('keydown', go, true);
      gate.addEventListener('click', go);
    });
  }

  async function start() {
    if (location.protocol === 'file:') {
      tell('start', 'KESTRIM must be served by a web server, not opened from disk: run ' +
           '`make serve-web` and open the address it prints.');
      return;
    }
    if (!(await KestrimTab.take())) await offerMove();
    await speechGate();
    if (!KestrimTab.held()) return;  // moved on to another tab meanwhile
    await openStore();
    broughtInNote();
    // The page's other scripts set up what the program finds at its start.
    if (document.readyState === 'loading') {
      await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve,
                                                               { once: true }));
    }
    const script = document.createElement('script');
    script.src = 'kestrim.js';
    script.onerror = () => tell('start', 'The page could not load kestrim.js from the server.');
    document.body.appendChild(script);
  }

  // Keys go on to the program after a click on any of the page's controls,
  // and anywhere but where text is typed. A control worked from the
  // keyboard keeps them, so that the visitor keeps their place among the
  // controls; Shift+Tab leads back to the picture.
  function typesText(el) {
    if (!el || !el.tagName) return false;
    if (el.isContentEditable || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
    if (el.tagName !== 'INPUT') return false;
    return !['button', 'checkbox', 'radio', 'file', 'submit', 'reset', 'range', 'color',
             'image'].includes((el.type || '').toLowerCase());
  }
  function keysToProgram() {
    if (running && !typesText(document.activeElement)) screenBox.focus();
  }
  let byPointer = false;  // the last thing used was a pointer, not a key
  document.addEventListener('pointerdown', () => { byPointer = true; }, true);
  document.addEventListener('keydown', () => { byPointer = false; }, true);
  // Heard as the click ends its way up the page, after the control's own.
  document.addEventListener('click', (e) => {
    if (byPointer && !typesText(e.target)) keysToProgram();
  });
  document.addEventListener('fullscreenchange', () => keysToProgram());
  // Enter works a box as Space does, as it works the buttons.
  document.getElementById('bar').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.repeat || modifiers(e) || e.target.type !== 'checkbox') return;
    e.preventDefault();
    e.target.click();
  });

  // "Bring in files" is a button that opens the browser's chooser; the
  // keys go back to where they were when it was pressed.
  const chooser = document.getElementById('bring-in');
  const bringInButton = document.getElementById('bring-in-button');
  let choosingByPointer = false;
  bringInButton.addEventListener('click', () => {
    choosingByPointer = byPointer;
    chooser.click();
  });
  function chooserClosed() {
    if (choosingByPointer) keysToProgram(); else bringInButton.focus();
  }
  chooser.addEventListener('cancel', chooserClosed);

  // A window moved to a screen of another pixel density is laid out again.
  function watchPixelRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', () => { layOut(); watchPixelRatio(); }, { once: true });
  }
  watchPixelRatio();

  document.getElementById('start-again').addEventListener('click', () => location.reload());
  document.getElementById('take-out').addEventListener('click', () => { takeOut(); });
  chooser.addEventListener('change', (e) => {
    chooserClosed();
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
    onRuntimeInitialized: () => {
      running = true;
      programReady = true;
      touchChanged();
    },
    onAbort: (what) => {
      running = false;
      tell('start', 'KESTRIM stopped: ' + (what && what.type === 'error'
        ? 'a part of the page could not be loaded from the server' : String(what)));
    },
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
      touchChanged: touchChanged,
    },
  };
  layOut();
  start();
})();
