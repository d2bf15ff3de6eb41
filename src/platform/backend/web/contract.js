// What the program and the page ask of each other, all in one place. The
// program (web_backend.cpp, web_library.js) calls the page through
// Module.page, and nothing else of the page; the page calls the program's
// exported functions only through `program` below. The program's script
// reads its settings from the global Module, which is made here.

// Every call the program makes of the page.
export const PAGE_CALLS = Object.freeze([
  'waitForEvent', 'yieldToBrowser', 'speak', 'enterRunDirectory', 'finish', 'showDisplay',
  'putArea', 'placePicture', 'setBorder', 'tone', 'takeSaveRequest', 'saved', 'say',
  'shownText', 'filesChanged',
]);

let module = null;   // the program's Module, once it is loading
let ready = false;   // its functions can be called

// Loads the program with the page's side of every call. Ends at once; the
// program starts when its script and WebAssembly have come.
export function startProgram({ page, args, print, onReady, onAbort, onMissing }) {
  const calls = {};
  for (const name of PAGE_CALLS) {
    if (typeof page[name] !== 'function') throw new Error('the page lacks ' + name);
    calls[name] = page[name];
  }
  module = {
    arguments: args,
    print: print,
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => { ready = true; onReady(); },
    onAbort: onAbort,
    page: Object.freeze(calls),
  };
  window.Module = module;
  const script = document.createElement('script');
  script.src = 'kestrim.js';
  script.onerror = onMissing;
  document.body.appendChild(script);
}

// The program's functions, for the page. Each is called only while the
// program waits or yields to the page, so what it touches is whole.
export const program = {
  loaded: () => !!(module && module.FS),
  ready: () => ready,
  fs: () => module.FS,
  // Straight into the program: true when the key is one of its own.
  keyDown(key, mods, repeat) {
    const buffer = module._kestrim_key_buffer();
    module.stringToUTF8(key, buffer, 64);
    return module._kestrim_key_down(buffer, mods, repeat ? 1 : 0) !== 0;
  },
  pointerMove: (x, y) => module._kestrim_pointer_move(x, y),
  pointerButton: (bit, down) => module._kestrim_pointer_button(bit, down ? 1 : 0),
  setSpace: (w, h, whole) => module._kestrim_set_space(w, h, whole ? 1 : 0),
  setTouch: (touch) => module._kestrim_set_touch(touch ? 1 : 0),
  screenPixelAt: (x, y) => module._kestrim_screen_pixel_at(x, y),
  saveNow: () => module._kestrim_save_now(),
  heap: () => module.HEAPU8,
};
