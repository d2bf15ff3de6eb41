// The run directory: the program's files in the tab's memory (/kestrim), as
// the browser's store had them, with the program's own files (/seed) where
// it had none; and the store written after every change the program makes,
// behind the program, so that it never waits on a store that may not
// answer, and a store that fails leaves it going on as it was.
import { program } from './contract.js';
import * as store from './store.js';
import { state } from './session.js';
import { isHeld } from './tabs.js';
import { tell } from './message.js';

export const RUN_DIR = '/kestrim';
const SEED_DIR = '/seed';
export const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];

const fs = () => program.fs();

// What the program keeps only while it runs: the help viewer's copies of the
// screen, and a save's copy before its rename. Never stored.
const passing = (name) => /^\$+\.tmp$/i.test(name) || name.startsWith('.');

// The browser's store as this tab found it: the open database (null when
// there is none or it went), the files it held, and what each stored file
// was when it was written, so that a write puts only what changed.
const kept = { db: null, found: new Map(), written: new Map(), failed: false, why: '',
               persistent: false };

export const storeState = () => ({ open: kept.persistent, failed: kept.failed, why: kept.why });

// The store went from under the page (its site data cleared, or closed by
// the browser): the next write opens it again and writes every file.
function lost(db) {
  if (kept.db === db) kept.db = null;
}

// Opened while the program loads; the program's start waits for it.
let opening = null;
export function openStore() {
  opening ||= openNow();
  return opening;
}
async function openNow() {
  const opened = await store.open(lost);
  if (opened.ok) {
    kept.db = opened.db;
    kept.found = opened.files;
  } else {
    kept.why = opened.why;
    tell('store', 'This browser keeps nothing for this page (' + opened.why + '): what ' +
         'KESTRIM learns is lost when the tab closes. "Take files out" keeps it.');
  }
  kept.persistent = !!kept.db;
}

async function reopened() {
  const opened = await store.open(lost);
  if (!opened.ok) return opened;
  kept.db = opened.db;
  // Whatever the store holds now is not what this tab wrote: all goes again.
  kept.written.clear();
  return opened;
}

export function nameIn(dir, name) {
  const lower = name.toLowerCase();
  for (const n of fs().readdir(dir)) {
    if (n.toLowerCase() === lower && fs().isFile(fs().stat(dir + '/' + n).mode)) return n;
  }
  return null;
}

export function learnedPaths() {
  return LEARNED.map((n) => nameIn(RUN_DIR, n)).filter(Boolean).map((n) => RUN_DIR + '/' + n);
}

function fileRecord(path) {
  const stat = fs().stat(path);
  return { timestamp: stat.mtime, mode: stat.mode, contents: fs().readFile(path) };
}

// The run directory's changes since the last write that reached the store.
function changes() {
  const puts = [], removes = [], seen = new Set();
  for (const name of fs().readdir(RUN_DIR)) {
    const path = RUN_DIR + '/' + name;
    if (name === '.' || name === '..' || passing(name)) continue;
    const stat = fs().stat(path);
    if (!fs().isFile(stat.mode)) continue;
    seen.add(path);
    const before = kept.written.get(path);
    if (!before || before.timestamp.getTime() !== stat.mtime.getTime() ||
        before.size !== stat.size) {
      puts.push([path, fileRecord(path)]);
    }
  }
  for (const path of kept.written.keys()) if (!seen.has(path)) removes.push(path);
  return { puts, removes };
}

// Only the tab that runs KESTRIM writes the store: another tab's files
// would be written over what this one learns. A store found closed or gone
// is opened again: { again: true } asks for the write to be made anew, of
// every file, as the reopened store holds none of what this tab wrote.
export async function writeStore(puts, removes) {
  if (!isHeld()) return { ok: false, why: 'KESTRIM runs in another tab' };
  if (!kept.db) {
    const opened = await reopened();
    return opened.ok ? { ok: false, again: true } : opened;
  }
  if (!puts.length && !removes.length) return { ok: true };
  const result = await store.write(kept.db, puts, removes);
  if (!result.closed) return result;
  lost(kept.db);
  return kept.db ? result : writeStore(puts, removes);
}

// A write made again as writeStore asks, once.
async function writeStoreAgain(made) {
  let result = await writeStore(...made());
  if (result.again) result = await writeStore(...made());
  if (result.again) result = { ok: false, why: "the browser's store was closed" };
  return result;
}

function remember(puts, removes) {
  for (const [path, record] of puts) {
    kept.written.set(path, { timestamp: record.timestamp, size: record.contents.length });
  }
  for (const path of removes) kept.written.delete(path);
}

// A failed write leaves the program as it was and says so; what was not
// written is tried again with the next.
function storeResult(result) {
  if (result.ok) {
    if (kept.failed) tell('store', '');
    kept.failed = false;
    state.synced++;
    return;
  }
  kept.failed = true;
  kept.why = result.why;
  tell('store', 'What KESTRIM learned could not be kept in the browser (' + result.why +
       '). "Take files out" still gives it.');
}

// Writing the store follows every change of the run directory; one
// writing at a time, and another after it when more changed meanwhile.
let dirty = false, syncing = null;
let seeded = false;  // the run directory as the tab found it is in the store
// path: the file or directory the program changed; the whole run directory
// is looked over, which is a few files.
export function filesChanged(path) {
  if (!kept.persistent) return;
  if (typeof path === 'string' && path !== RUN_DIR && !path.startsWith(RUN_DIR + '/')) return;
  dirty = true;
  if (!syncing) syncing = Promise.resolve().then(syncLoop);
}
async function syncLoop() {
  while (dirty) {
    dirty = false;
    let puts = [], removes = [];
    const result = await writeStoreAgain(() => {
      ({ puts, removes } = changes());
      return [puts, removes];
    });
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
export function filesWritten() { return syncing || Promise.resolve(); }

// Asked once, when something is first learned: a store the browser may
// clear when it runs short of space is not one to rely on.
let keepAsked = false;
function keepStore() {
  const storage = navigator.storage;
  if (keepAsked || !storage || !storage.persist || !storage.persisted) return;
  keepAsked = true;
  storage.persisted().then((already) => already || storage.persist())
    .then((persisted) => {
      if (!persisted) {
        tell('keep', 'The browser may clear what KESTRIM learned when it runs short of ' +
             'space; "Take files out" keeps a copy.');
      }
    }, () => {});
}

// The tab is going: the learned files go into the store at once, in one
// transaction started here, as the page may not live to see a full sync.
export function storeLearnedNow() {
  if (!kept.db || !isHeld()) return;
  try {
    store.writeNow(kept.db, learnedPaths().map((p) => [p, fileRecord(p)]));
  } catch (e) {
    console.warn('KESTRIM could not store its files as the tab went: ' + e);
  }
}

// The program's writes that end without a sync (a dictionary record, a
// help topic added) are known by the file's close.
function watchCloses() {
  const real = fs().close;
  fs().close = function (stream, ...rest) {
    const result = real.call(this, stream, ...rest);
    if (stream && (stream.flags & 3) !== 0 && typeof stream.path === 'string' &&
        stream.path.startsWith(RUN_DIR + '/') && !passing(stream.path.split('/').pop())) {
      filesChanged();
    }
    return result;
  };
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
  } catch {
    return null;
  }
}

// Files brought in are put in the store for the next start, in place of
// those of the same name in any case; without a store they wait in the
// tab's session. { ok } or { ok: false, why }.
export async function handOn(contents) {
  if (kept.persistent) {
    const puts = [], removes = [];
    for (const [name, data] of contents) {
      const old = nameIn(RUN_DIR, name);
      if (old && old !== name) removes.push(RUN_DIR + '/' + old);
      puts.push([RUN_DIR + '/' + name, { timestamp: new Date(), mode: 0o100644, contents: data }]);
    }
    const result = await writeStoreAgain(() => [puts, removes]);
    return result.ok ? result : { ok: false, why: 'the files could not be kept in the browser (' +
                                                   result.why + ')' };
  }
  try {
    sessionStorage.setItem(HANDED_ON, JSON.stringify(contents.map(([name, data]) =>
      [name, btoa(Array.from(data, (b) => String.fromCharCode(b)).join(''))])));
    return { ok: true };
  } catch {
    return { ok: false, why: 'without a store this browser cannot hold the files while ' +
                             'KESTRIM starts again' };
  }
}

// The run directory as the program starts in it; true when it is kept in
// the browser's store.
export async function enterRunDirectory() {
  await openStore();
  const dir = fs();
  dir.mkdir(RUN_DIR);
  for (const [path, record] of kept.found) {
    if (!path.startsWith(RUN_DIR + '/') || !record || !record.contents) continue;
    const name = path.slice(RUN_DIR.length + 1);
    if (!name || name.includes('/') || passing(name)) continue;
    try {
      dir.writeFile(path, record.contents);
      dir.chmod(path, record.mode & 0o7777);
      dir.utime(path, record.timestamp, record.timestamp);
      kept.written.set(path, { timestamp: dir.stat(path).mtime, size: record.contents.length });
    } catch (e) {
      console.warn('KESTRIM could not take ' + path + ' from the store: ' + e);
    }
  }
  for (const [name, data] of handedOn() || []) {
    const old = nameIn(RUN_DIR, name);
    if (old) dir.unlink(RUN_DIR + '/' + old);
    dir.writeFile(RUN_DIR + '/' + name, data);
  }
  // Permissions mean nothing in the browser's store; a file the program
  // could not read or write again would only be lost to it.
  for (const name of dir.readdir(RUN_DIR)) {
    const p = RUN_DIR + '/' + name, mode = dir.stat(p).mode;
    if (dir.isFile(mode) && (mode & 0o600) !== 0o600) dir.chmod(p, (mode & 0o7777) | 0o600);
  }
  // A file already there, in any case of its name, is what KESTRIM has
  // learned: it is never replaced by the program's own copy.
  for (const name of dir.readdir(SEED_DIR)) {
    if (name === '.' || name === '..' || nameIn(RUN_DIR, name)) continue;
    dir.writeFile(RUN_DIR + '/' + name, dir.readFile(SEED_DIR + '/' + name));
  }
  dir.chdir(RUN_DIR);
  watchCloses();
  filesChanged();
  await filesWritten();
  return kept.persistent;
}
