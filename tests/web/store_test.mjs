// The page and the browser's store: one tab runs KESTRIM and another takes it
// over only when asked; a store that is full or does not answer, or that is
// not there at all, leaves the program going and says so; files that cannot
// be read are not brought in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];
const QUESTIONS = ['HELLO THERE', 'WHAT IS A DOG'];
let server, browser, scratch;

before(async () => ({ server, browser, scratch } = await h.openTests({ scratch: 'kestrim-web-store-' })));
after(() => h.closeTests({ server, browser, scratch }));

async function welcomed(page) {
  await page.keyboard.type('1');
  await h.settle(page);
}

async function ask(page, question) {
  await page.keyboard.type(question);
  await page.keyboard.press('Enter');
  await h.settle(page);
}

const replied = async (page) => h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0;

// The questions, then F3; waits until the store holds what the page holds.
async function askAndSave(page) {
  for (const q of QUESTIONS) await ask(page, q);
  await page.keyboard.press('F3');
  await h.settle(page);
  await h.waitFor('the saved files in the store', async () => {
    const stored = await h.storedFiles(page);
    for (const name of LEARNED) {
      if (JSON.stringify(stored[name]) !== JSON.stringify(await h.runFile(page, name))) return false;
    }
    return true;
  });
  return learnedIn(await h.storedFiles(page));
}

const learnedIn = (files) => Object.fromEntries(LEARNED.map((n) => [n, files[n]]));

test('a second tab leaves KESTRIM to the first, and takes it over with all it learned', async () => {
  const context = await browser.newContext();
  const first = await h.openPage(context, server.url);
  await welcomed(first);

  const second = await context.newPage();
  await second.goto(server.url);
  await h.waitFor('the other tab named in the message line', async () =>
      /open in another tab/.test(await h.messageLine(second)));
  assert.equal(await second.isVisible('#move-here'), true);
  await second.click('#take-out');
  await h.waitFor('the files to be taken out in the other tab', async () =>
      /take its files out there/.test(await h.messageLine(second)));
  assert.equal(await second.evaluate(() => !!document.querySelector('script[src="kestrim.js"]')),
               false, 'the program is not started in the second tab');

  // The first tab's store is what one tab alone would have.
  const withTwo = await askAndSave(first);
  const alone = await browser.newContext();
  const single = await h.openPage(alone, server.url);
  await welcomed(single);
  assert.deepEqual(withTwo, await askAndSave(single));
  await alone.close();

  // Learned but not saved: moving saves it first.
  await ask(first, 'AND A CAT');
  await second.click('#move-here');
  await h.waitFor('the program in the second tab', () => h.pictured(second));
  await first.waitForSelector('#ended:not([hidden])');
  assert.match(await first.textContent('#ended-text'), /moved to another tab/);
  const moved = {};
  for (const name of LEARNED) moved[name] = await h.runFile(first, name);
  assert.notDeepEqual(moved['KESTRIM.m0'], withTwo['KESTRIM.m0'], 'the last question was saved');
  await welcomed(second);
  for (const name of LEARNED) assert.deepEqual(await h.runFile(second, name), moved[name], name);

  // The tab that gave way writes nothing more, even as it closes.
  await ask(second, 'WHERE IS THE CAT');
  const kept = await askAndSave(second);
  await first.close();
  await ask(second, 'SO');
  assert.deepEqual(learnedIn(await h.storedFiles(second)), kept);
  await context.close();
});

// Every write of the store refused, as by a store whose quota is used up, or
// left for ever without an answer.
const STORES = [
  { what: 'full', quota: 30000 },
  {
    what: 'that never answers',
    init: () => {
      const real = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (names, mode) {
        if (mode !== 'readwrite') return real.call(this, names, mode);
        const silent = { put: () => ({}), delete: () => ({}) };
        return { objectStore: () => silent, commit() {}, abort() {} };
      };
    },
  },
];

for (const store of STORES) {
  test(`with a store ${store.what}, saves fail aloud and KESTRIM goes on to goodbye`, async () => {
    const context = await browser.newContext({ acceptDownloads: true });
    if (store.init) await context.addInitScript(store.init);
    const page = await context.newPage();
    if (store.quota) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Storage.overrideQuotaForOrigin',
                     { origin: new URL(server.url).origin, quotaSize: store.quota });
    }
    await page.setViewportSize({ width: 1400, height: 1100 });
    await page.goto(server.url);
    await h.waitFor('the first picture', () => h.pictured(page));
    await welcomed(page);
    await ask(page, 'HELLO THERE');
    await page.keyboard.press('F3');
    await h.waitFor('the failed save in the message line', async () =>
        /could not be kept in the browser[^]*Take files out/.test(await h.messageLine(page)));

    if (store.quota) {
      // Files too large for the store are not brought in; the program goes on.
      await page.evaluate(() => { window.sameRun = true; });
      await page.setInputFiles('#bring-in', [{ name: 'help.hlp', mimeType: 'text/plain',
                                               buffer: Buffer.alloc(4 * store.quota, 65) }]);
      await h.waitFor('the refusal in the message line', async () =>
          /Nothing was brought in: the files could not be kept/.test(await h.messageLine(page)));
      assert.equal(await page.evaluate(() => window.sameRun), true);
    }
    await ask(page, 'HI');
    await h.waitFor('a reply after the failed save', () => replied(page));
    const downloads = [];
    page.on('download', (d) => downloads.push(d.suggestedFilename()));
    await page.click('#take-out');
    await h.waitFor('the files taken out', () => downloads.length === 1);
    assert.deepEqual(downloads, ['kestrim-files.zip']);
    await page.keyboard.press('F7');
    await page.waitForSelector('#ended:not([hidden])', { timeout: 60000 });
    assert.match(await page.textContent('#ended-text'), /End KESTRIM {2}program/);
    assert.match(await page.textContent('#ended-note'), /could not be kept in the browser/);
    assert.match(await h.messageLine(page), /could not be kept in the browser/);
    await context.close();
  });
}

test('without a store KESTRIM runs from memory and says that nothing is kept', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => { delete window.indexedDB; });
  const page = await h.openPage(context, server.url);
  await welcomed(page);
  assert.match(await h.messageLine(page), /keeps nothing[^]*lost when the tab closes[^]*Take files out/);
  await ask(page, 'HI');
  await h.waitFor('a reply', () => replied(page));

  // Files brought in are held for the start that takes them.
  const help = readFileSync(path.join(h.env.dataDir, 'help.hlp'));
  await page.setInputFiles('#bring-in', [{ name: 'HELP.HLP', mimeType: 'application/octet-stream',
                                           buffer: help }]);
  await page.waitForEvent('load');
  await h.waitFor('the program again', () => h.pictured(page));
  await welcomed(page);
  assert.deepEqual(await h.runFile(page, 'HELP.HLP'), Array.from(help));
  assert.ok((await page.evaluate(() => Module.FS.readdir('/kestrim'))).includes('HELP.HLP'));
  await page.keyboard.press('F7');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  assert.match(await page.textContent('#ended-text'), /End KESTRIM {2}program/);
  assert.match(await page.textContent('#ended-note'), /Nothing it learned is kept after this tab closes/);
  await context.close();
});

// A browser without locks, or one that refuses them to the page, still runs
// KESTRIM in the tab: there are no tabs to tell apart.
for (const locks of [
  { what: 'that refuses its locks',
    init: () => { navigator.locks.request = () => Promise.reject(new DOMException('no', 'SecurityError')); } },
  { what: 'without locks',
    init: () => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); } },
]) {
  test(`a browser ${locks.what} runs KESTRIM in the tab`, async () => {
    const context = await browser.newContext();
    await context.addInitScript(locks.init);
    const page = await h.openPage(context, server.url);
    await welcomed(page);
    await ask(page, 'HI');
    await h.waitFor('a reply', () => replied(page));
    assert.doesNotMatch(await h.messageLine(page), /another tab/);
    await context.close();
  });
}

test('the browser is asked once to keep the store, and its refusal is told', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.persistAsked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => { persistAsked++; return Promise.resolve(false); };
  });
  const page = await h.openPage(context, server.url);
  await welcomed(page);
  assert.equal(await page.evaluate(() => persistAsked), 0, 'nothing learned yet');
  for (let i = 0; i < 2; ++i) {
    await ask(page, 'HELLO THERE');
    await page.keyboard.press('F3');
    await h.waitFor('the refusal in the message line', async () =>
        /may clear what KESTRIM learned/.test(await h.messageLine(page)));
  }
  assert.equal(await page.evaluate(() => persistAsked), 1);
  await context.close();
});

test('files that cannot be read are not brought in, and KESTRIM goes on', async () => {
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  await welcomed(page);
  await ask(page, 'HELLO THERE');
  await page.keyboard.press('F3');
  await h.settle(page);
  await h.waitFor('the save in the store', async () =>
      (await h.storedFiles(page))['KESTRIM.m0']?.length === 32775);
  const before = await h.storedFiles(page);
  await page.evaluate(() => { window.sameRun = true; });

  // A folder under a data file's name, beside the learned files that read well.
  const dir = mkdtempSync(path.join(scratch, 'in-'));
  mkdirSync(path.join(dir, 'kestrim.dat'));
  writeFileSync(path.join(dir, 'KESTRIM.ch'), Buffer.alloc(266, 7));
  writeFileSync(path.join(dir, 'KESTRIM.m0'), Buffer.alloc(32775, 7));
  writeFileSync(path.join(dir, 'kestrim.ind'), Buffer.alloc(0));
  const cdp = await context.newCDPSession(page);
  const { root } = await cdp.send('DOM.getDocument');
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#bring-in' });
  await cdp.send('DOM.setFileInputFiles',
                 { nodeId, files: ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat']
                                    .map((n) => path.join(dir, n)) });
  await h.waitFor('the unreadable file named in the message line', async () =>
      /Nothing was brought in: kestrim\.dat could not be read/.test(await h.messageLine(page)));

  assert.equal(await page.evaluate(() => window.sameRun), true, 'the page did not start again');
  assert.deepEqual(await h.storedFiles(page), before);
  await ask(page, 'HI');
  await h.waitFor('a reply after the failed bringing in', () => replied(page));
  assert.notDeepEqual(await h.runFile(page, 'KESTRIM.ch'), Array.from(Buffer.alloc(266, 7)));
  await context.close();
});

// The store's writes as each test sets them: window.storeWrites 'work' as
// the browser's do, 'fail' refused as by a full store, 'hang' left for ever
// without an answer (counted: started, and given up by the page). Every
// connection the page opens is kept in window.connections.
function switchableStore() {
  window.storeWrites = 'work';
  window.writesStarted = 0;
  window.writesGivenUp = 0;
  window.connections = [];
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const request = open.apply(this, args);
    request.addEventListener('success', () => window.connections.push(request.result));
    return request;
  };
  const real = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode) {
    if (mode !== 'readwrite' || window.storeWrites === 'work') return real.call(this, names, mode);
    if (window.storeWrites === 'fail') throw new DOMException('the test refuses', 'QuotaExceededError');
    window.writesStarted++;
    const silent = { put: () => ({}), delete: () => ({}) };
    return { objectStore: () => silent, commit() {}, abort() { window.writesGivenUp++; } };
  };
}

async function switchablePage() {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(switchableStore);
  const page = await h.openPage(context, server.url);
  await welcomed(page);
  return { context, page };
}

// The store holds the learned files the page holds, byte for byte.
const storedAsInMemory = (page, names = LEARNED) => h.waitFor('the files in the store', async () => {
  const stored = await h.storedFiles(page);
  for (const name of names) {
    if (JSON.stringify(stored[name]) !== JSON.stringify(await h.runFile(page, name))) return false;
  }
  return true;
});

for (const [what, clear] of [
  ['deleted, as by clearing the site data', (page) => page.evaluate(() => new Promise((resolve, reject) => {
    const deleting = indexedDB.deleteDatabase('/kestrim');
    deleting.onsuccess = () => resolve();
    deleting.onerror = () => reject(deleting.error);
  }))],
  ['closed under the page', (page) => page.evaluate(() => window.connections.forEach((c) => c.close()))],
]) {
  test(`a store ${what} is opened again by the next save, and keeps what is learned`, async () => {
    const { context, page } = await switchablePage();
    await askAndSave(page);
    await clear(page);
    await ask(page, 'WHERE IS THE DOG');
    await page.keyboard.press('F3');
    await h.settle(page);
    // Every file of the run directory, not only those changed since.
    await storedAsInMemory(page, await page.evaluate(() => Module.FS.readdir('/kestrim')
        .filter((n) => Module.FS.isFile(Module.FS.stat('/kestrim/' + n).mode) &&
                       !/^\$+\.tmp$/i.test(n))));
    assert.doesNotMatch(await h.messageLine(page), /could not be kept/);
    // The next visit starts with it.
    const learned = await h.runFile(page, 'KESTRIM.m0');
    await page.reload();
    await h.waitFor('the program again', () => h.pictured(page));
    assert.deepEqual(await h.runFile(page, 'KESTRIM.m0'), learned);
    await context.close();
  });
}

test('a file changed only while the store failed is stored once it works again', async () => {
  const { context, page } = await switchablePage();
  await askAndSave(page);
  // A new word's translation is written at once, into the record file only.
  await page.evaluate(() => { window.storeWrites = 'fail'; });
  await page.keyboard.press('F6');
  await page.keyboard.type('dog');
  await page.keyboard.press('Enter');
  await page.keyboard.type('a dog');
  await page.keyboard.press('Enter');
  await h.settle(page);
  await h.waitFor('the failed write in the message line', async () =>
      /could not be kept in the browser/.test(await h.messageLine(page)));
  await page.evaluate(() => { window.storeWrites = 'work'; });
  await page.keyboard.press('F3');
  await h.settle(page);
  await storedAsInMemory(page);
  await h.waitFor('the failure no longer told', async () =>
      !/could not be kept/.test(await h.messageLine(page)));
  await context.close();
});

test("the help viewer's copies of the screen never go into the store", async () => {
  const { context, page } = await switchablePage();
  await page.keyboard.press('F1');
  await h.settle(page);
  const stash = (names) => names.filter((n) => /^\$+\.tmp$/i.test(n));
  assert.ok(stash(await page.evaluate(() => Module.FS.readdir('/kestrim'))).length > 0,
            'the help viewer keeps the screen in files');
  const synced = (await h.pageState(page)).synced;
  await page.click('#take-out');  // the program saves, and the store is written
  await h.waitFor('a write of the store after the save', async () =>
      (await h.pageState(page)).synced > synced);
  await storedAsInMemory(page);
  assert.deepEqual(stash(Object.keys(await h.storedFiles(page))), []);
  await context.close();
});

test('taking files out does not wait for a store that does not answer', async () => {
  const { context, page } = await switchablePage();
  await ask(page, 'HELLO THERE');
  await page.evaluate(() => {
    window.storeWrites = 'hang';
    // What the store is doing as the zip is handed out.
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.pendingAtDownload = window.writesStarted - window.writesGivenUp;
      return click.call(this);
    };
  });
  const download = page.waitForEvent('download');
  await page.click('#take-out');
  assert.equal((await download).suggestedFilename(), 'kestrim-files.zip');
  assert.ok(await page.evaluate(() => window.pendingAtDownload) > 0,
            'the save\'s write was still waiting on the store');
  await context.close();
});
