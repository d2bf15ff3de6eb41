// The program's run on the page: whether it runs, its waits (which a key, a
// click or a request of the page ends), the page's requests that it save,
// and what the tests watch of it (state).
export const state = { firstFrameMs: null, saves: 0, synced: 0, waiting: false, frames: 0,
                       exitStatus: null };

let running = false;       // the program has started and not ended
let halted = false;        // its files are being replaced or handed on: it must not go on
let wake = null;           // ends the program's current wait
let saveRequest = null;    // resolves once the program has written its files
let savePending = null;    // the request the program is carrying out

export const isRunning = () => running;
// Running and free to go on: what keys and files may reach.
export const isGoing = () => running && !halted;
export function started() { running = true; }
export function ended() { running = false; }

export function wakeProgram() {
  if (wake) { const w = wake; wake = null; w(); }
}

// While halted the program's waits do not end; they end when it may go on.
const heldBack = [];
export function halt() { halted = true; }
export function goOn() {
  halted = false;
  for (const resolve of heldBack.splice(0)) resolve();
  wakeProgram();
}

// idle: the program waits for the user (not for a delay of its own).
export function waitForEvent(ms, idle) {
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
export function yieldToBrowser() {
  if (halted) return new Promise((resolve) => heldBack.push(resolve));
  return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
}

// Settles with the promise's value, or with the fallback once the time is
// up: nothing the page does as the user asks waits for ever.
export function withinTime(promise, ms, fallback) {
  let timer = null;
  return Promise.race([
    promise,
    new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); }),
  ]).finally(() => clearTimeout(timer));
}

// Far more than the program takes to come to a save between two turns.
export const SAVE_LIMIT_MS = 8000;

// The program saves between two turns of its loops; one that does not
// come to it in time leaves the files as they are.
export function requestSave() {
  if (!running) return Promise.resolve();
  return withinTime(new Promise((resolve) => {
    const earlier = saveRequest;
    saveRequest = () => { if (earlier) earlier(); resolve(); };
    wakeProgram();
  }), SAVE_LIMIT_MS);
}

// Taken once: the save itself waits (its button lights), and those waits
// must not start it again.
export function takeSaveRequest() {
  if (!saveRequest) return false;
  savePending = saveRequest;
  saveRequest = null;
  return true;
}

export function saved() {
  state.saves++;
  const r = savePending;
  savePending = null;
  if (r) r();
}
