// One tab runs KESTRIM, as one program runs in a directory on the desktop:
// the tab that runs it holds the browser's lock on its store, and another
// tab asks it, on a channel all tabs of the page hear, to give way. A tab
// that closes or crashes gives the lock back by itself; a waiting tab sees
// it come free and offers to start.
//
// A move is one exchange at a time, and each step of it has an answer or a
// time limit on both sides:
//   asking tab                       running tab
//   give-way   ------------------->  saves and holds the program
//              <-------------------  refused (why): it goes on
//              <-------------------  ready: all it learned is in the store
//   taking     ------------------->  stops and gives the lock back
// A running tab that hears no "taking" goes on; an asking tab that hears
// nothing may ask again.
import { LIMIT_MS } from './store.js';
import { SAVE_LIMIT_MS } from './session.js';
import { tell } from './message.js';

const LOCK = 'kestrim-run-directory';
const locks = navigator.locks;
const channel = window.BroadcastChannel ? new BroadcastChannel('kestrim-tabs') : null;
// The running tab saves and writes its store, each bounded, before it answers.
const ANSWER_MS = SAVE_LIMIT_MS + LIMIT_MS + 2000;
// An asking tab answers "ready" at once; one that does not has gone.
const TAKE_MS = 4000;

// Without the browser's locks (a page not served from a secure origin)
// nothing can be told apart: the tab runs KESTRIM as before.
let held = !locks;
let release = null;
let handover = null;   // the page's: { prepare, done, resume }
let giving = false;    // this tab is in a move to another tab
const waiting = new Map();  // the exchanges this tab waits on, by id: their handlers

export const isHeld = () => held;
export const onGiveWay = (h) => { handover = h; };

const newId = () => Math.random().toString(36).slice(2) + Date.now().toString(36);

function request(options) {
  return new Promise((resolve, reject) => {
    locks.request(LOCK, options, (lock) => {
      if (!lock) { resolve(false); return undefined; }
      held = true;
      resolve(true);
      return new Promise((done) => { release = () => { held = false; release = null; done(); }; });
    }).catch(reject);
  });
}

// True when this tab now runs KESTRIM; false when another tab does.
export async function take() {
  if (!locks) return true;
  try {
    return await request({ ifAvailable: true });
  } catch {
    // A browser that refuses its locks to this page has no tabs to tell
    // apart: this one runs KESTRIM, as one without locks does.
    held = true;
    return true;
  }
}

// Calls free() once this tab holds the lock because the tab that held it
// went: closed, crashed or ended. Returns a function that stops watching.
export function watchFree(free) {
  if (!locks) return () => {};
  const abort = new AbortController();
  (async () => {
    while (!abort.signal.aborted) {
      try {
        // Granted only when no tab holds the lock; given back at once.
        await locks.request(LOCK, { mode: 'shared', signal: abort.signal }, () => undefined);
      } catch {
        return;  // stopped, or no locks for this page
      }
      if (abort.signal.aborted) return;
      if (await take()) { free(); return; }
    }
  })();
  return () => abort.abort();
}

function answerOf(id, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => { waiting.delete(id); resolve(null); }, ms);
    waiting.set(id, (m) => { clearTimeout(timer); waiting.delete(id); resolve(m); });
  });
}

// Asks the tab that runs KESTRIM to give way. Ends with { moved: true } once
// this tab holds the lock, { moved: false, why } when the other tab refused,
// or { moved: false, silent: true } when it did not answer in time.
export async function moveHere() {
  if (!channel || !locks) return { moved: false, silent: true };
  const id = newId();
  // Asked for first, so that the lock comes here when the other tab lets go.
  const abort = new AbortController();
  const granted = request({ signal: abort.signal }).catch(() => false);
  const answered = answerOf(id, ANSWER_MS);
  channel.postMessage({ ask: 'give-way', id });
  const answer = await Promise.race([answered, granted.then((got) => got && { granted: true })]);
  if (answer && answer.granted) return { moved: true };  // the other tab went meanwhile
  if (!answer || answer.answer !== 'ready') {
    abort.abort();
    if (await Promise.race([granted, Promise.resolve(false)])) return { moved: true };
    return answer ? { moved: false, why: answer.why } : { moved: false, silent: true };
  }
  channel.postMessage({ answer: 'taking', id });
  await granted;
  return { moved: true };
}

async function giveWayTo(id) {
  if (giving) {
    channel.postMessage({ answer: 'refused', id, why: 'another tab is taking it over' });
    return;
  }
  giving = true;
  try {
    let kept = 'the other tab cannot hand KESTRIM over';
    try {
      if (handover) kept = await handover.prepare();
    } catch (e) {
      kept = 'the other tab could not save (' + e + ')';
    }
    if (kept !== true) {
      channel.postMessage({ answer: 'refused', id, why: String(kept) });
      return;
    }
    const taking = answerOf(id, TAKE_MS);
    channel.postMessage({ answer: 'ready', id });
    if (await taking) {
      handover.done();
      if (release) release();
    } else {
      handover.resume();
    }
  } finally {
    giving = false;
  }
}

if (channel) {
  channel.onmessage = (e) => {
    const m = e.data || {};
    if (m.ask === 'give-way' && held && release) {
      giveWayTo(m.id);
    } else if (m.answer && waiting.has(m.id)) {
      waiting.get(m.id)(m);
    }
  };
}

// The lock is held elsewhere: this tab offers to take KESTRIM over, and to
// start it once the other tab has gone. Ends when this tab holds the lock.
export function offerMove() {
  return new Promise((resolve) => {
    const button = document.getElementById('move-here');
    let stopWatching = () => {};
    const mine = () => {
      stopWatching();
      button.hidden = true;
      tell('tabs', '');
      resolve();
    };
    const offerStart = () => {
      tell('tabs', 'KESTRIM is no longer open in another tab: it can start here.');
      button.textContent = 'Start KESTRIM here';
      button.hidden = false;
      button.disabled = false;
      button.onclick = mine;
    };
    tell('tabs', 'KESTRIM is open in another tab of this browser.');
    button.hidden = false;
    stopWatching = watchFree(offerStart);
    button.onclick = async () => {
      button.disabled = true;
      tell('tabs', 'Moving KESTRIM here.');
      const result = await moveHere();
      if (result.moved) { mine(); return; }
      button.disabled = false;
      if (result.silent) {
        tell('tabs', 'The other tab does not answer: ask again, or close it and KESTRIM can ' +
             'start here.');
      } else {
        tell('tabs', 'KESTRIM could not move here: ' + result.why + '. It goes on there.');
      }
    };
  });
}
