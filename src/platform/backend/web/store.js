// The browser's store of the run directory: one IndexedDB database whose
// records are the directory's files. Every call here ends, with the files or
// with the reason why not, within a bounded time, whatever the browser's
// store does: a write that neither completes nor fails is given up.
const DB_NAME = '/kestrim';
const DB_VERSION = 21;
const FILES = 'FILE_DATA';
// Far more than a healthy store ever takes for a few tens of kilobytes.
export const LIMIT_MS = 8000;

// What a failed request or transaction tells, in the user's words.
function reason(error, fallback) {
  if (!error) return fallback;
  if (error.name === 'QuotaExceededError') return "the browser's store for this page is full";
  if (error.name === 'SecurityError') return 'the browser does not allow this page a store';
  if (error.name === 'InvalidStateError') return "the browser's store was closed";
  return (error.name || 'an error') + (error.message ? ': ' + error.message : '');
}

// Settles with what finish gives, or with the fallback once the time is up.
function bounded(start, ms, onTimeout) {
  return new Promise((resolve) => {
    let over = false;
    const finish = (value) => { if (!over) { over = true; clearTimeout(timer); resolve(value); } };
    const timer = setTimeout(() => { if (!over) { over = true; resolve(onTimeout()); } }, ms);
    try {
      start(finish);
    } catch (e) {
      // A database closed under the page refuses every new transaction.
      finish({ ok: false, why: reason(e, String(e)), closed: e && e.name === 'InvalidStateError' });
    }
  });
}

// Opens the store and reads every file in it: { ok, db, files: Map(path ->
// record) } or { ok: false, why }. lost is called once if the store goes
// from under the open database: cleared by the visitor, or closed by the
// browser.
export function open(lost = () => {}) {
  const factory = (() => { try { return window.indexedDB; } catch { return null; } })();
  if (!factory) return Promise.resolve({ ok: false, why: 'this browser has no store for pages' });
  let late = null;
  return bounded((finish) => {
    const request = factory.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(FILES)
        ? request.transaction.objectStore(FILES) : db.createObjectStore(FILES);
      if (!files.indexNames.contains('timestamp')) {
        files.createIndex('timestamp', 'timestamp', { unique: false });
      }
    };
    request.onblocked = () => finish({ ok: false, why: 'another page holds the store' });
    request.onerror = (e) => {
      e.preventDefault();
      finish({ ok: false, why: reason(request.error, 'the browser refused the store') });
    };
    request.onsuccess = () => {
      const db = late = request.result;
      let gone = false;
      const goneNow = () => { if (!gone) { gone = true; lost(db); } };
      // Another page deleting the store (its site data cleared) waits for
      // this connection to close: it is closed, and the next write opens
      // the store anew.
      db.onversionchange = () => { db.close(); goneNow(); };
      db.onclose = goneNow;
      const files = new Map();
      const read = db.transaction([FILES], 'readonly');
      const cursor = read.objectStore(FILES).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        files.set(String(c.key), c.value);
        c.continue();
      };
      read.oncomplete = () => finish({ ok: true, db, files });
      read.onerror = (e) => { e.preventDefault(); };
      read.onabort = () => finish({ ok: false, why: reason(read.error, 'the store could not be read') });
    };
  }, LIMIT_MS, () => {
    // An answer after the time is up is not used: the page runs without.
    if (late) late.close();
    return { ok: false, why: "the browser's store did not answer" };
  });
}

// Puts the records and removes the paths in one transaction: all or none.
// { ok: true } or { ok: false, why }, never later than the limit.
export function write(db, puts, removes) {
  let transaction = null;
  return bounded((finish) => {
    transaction = db.transaction([FILES], 'readwrite');
    const files = transaction.objectStore(FILES);
    for (const [path, record] of puts) files.put(record, path);
    for (const path of removes) files.delete(path);
    transaction.oncomplete = () => finish({ ok: true });
    transaction.onerror = (e) => { e.preventDefault(); };
    transaction.onabort = () =>
      finish({ ok: false, why: reason(transaction.error, 'the browser gave up the write') });
    if (transaction.commit) transaction.commit();
  }, LIMIT_MS, () => {
    // Given up: it must not land later, over what comes after it.
    try { if (transaction) transaction.abort(); } catch { /* already ended */ }
    return { ok: false, why: "the browser's store did not answer" };
  });
}

// As the tab goes: the write is sent and nothing waits for it.
export function writeNow(db, puts) {
  const transaction = db.transaction([FILES], 'readwrite');
  const files = transaction.objectStore(FILES);
  for (const [path, record] of puts) files.put(record, path);
  if (transaction.commit) transaction.commit();
}
