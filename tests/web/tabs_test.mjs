// One tab runs KESTRIM, and a move to another tab ends, whatever the tabs
// do: one refused keeps the first tab running and writing its store, two at
// once are taken one at a time, a tab that goes in the middle of a move
// leaves the first running, and a waiting tab sees the first one go and
// offers to start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];
let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

// Each tab's store writes as the test sets them: window.storeWrites 'work',
// or 'hang' (left for ever without an answer).
function switchableStore() {
  window.storeWrites = 'work';
  const real = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode) {
    if (mode !== 'readwrite' || window.storeWrites === 'work') return real.call(this, names, mode);
    const silent = { put: () => ({}), delete: () => ({}) };
    return { objectStore: () => silent, commit() {}, abort() {} };
  };
}

async function tabs(count) {
  const context = await browser.newContext();
  await context.addInitScript(switchableStore);
  const errors = [];
  const first = await h.openPage(context, server.url, errors);
  await first.keyboard.type('1');
  await h.settle(first);
  const others = [];
  for (let i = 1; i < count; ++i) {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(server.url);
    await h.waitFor('the offer to move', () => page.isVisible('#move-here'));
    others.push(page);
  }
  return { context, first, others, errors };
}

const started = (page) => page.evaluate(() => !!document.querySelector('script[src="kestrim.js"]'));
const tabsLine = (page) => h.messageLine(page);

async function ask(page, question) {
  await page.keyboard.type(question);
  await page.keyboard.press('Enter');
  await h.settle(page);
}

test('a move the first tab refuses leaves it running and storing, and may be asked again',
     async () => {
  const { context, first, others: [second], errors } = await tabs(2);
  await first.evaluate(() => { window.storeWrites = 'hang'; });
  await second.click('#move-here');
  await h.waitFor('the refusal in the second tab', async () =>
      /could not move here[^]*could not keep what it learned/.test(await tabsLine(second)));
  assert.equal(await second.isEnabled('#move-here'), true, 'the second tab may ask again');
  assert.equal(await started(second), false);
  // The first tab still holds the store: what it learns now is kept.
  await first.evaluate(() => { window.storeWrites = 'work'; });
  await ask(first, 'WHAT IS A CAT');
  await first.keyboard.press('F3');
  await h.settle(first);
  await h.waitFor('the first tab\'s files in the store', async () => {
    const stored = await h.storedFiles(first);
    for (const name of LEARNED) {
      if (JSON.stringify(stored[name]) !== JSON.stringify(await h.runFile(first, name))) return false;
    }
    return true;
  });
  assert.equal(await started(second), false, 'the second tab did not start');
  // Asked again, with a store that works, it moves.
  await second.click('#move-here');
  await h.waitFor('the program in the second tab', () => h.pictured(second));
  await first.waitForSelector('#ended:not([hidden])');
  assert.deepEqual(errors, []);
  await context.close();
});

test('two tabs asking at once are answered one at a time, and the one refused may ask again',
     async () => {
  const { context, first, others, errors } = await tabs(3);
  // The first tab's store answers late, so both asks come while it saves.
  await first.evaluate(() => { window.storeWrites = 'hang'; });
  await Promise.all(others.map((page) => page.click('#move-here')));
  const lines = await h.waitFor('both tabs answered', async () => {
    const said = await Promise.all(others.map(tabsLine));
    return said.every((s) => /could not move here/.test(s)) && said;
  });
  assert.equal(lines.filter((s) => /another tab is taking it over/.test(s)).length, 1, lines.join('\n'));
  assert.equal(lines.filter((s) => /could not keep what it learned/.test(s)).length, 1, lines.join('\n'));
  for (const page of others) assert.equal(await page.isEnabled('#move-here'), true);
  await first.evaluate(() => { window.storeWrites = 'work'; });
  await ask(first, 'HELLO');
  assert.equal(await first.isHidden('#ended'), true, 'the first tab runs on');
  await others[1].click('#move-here');
  await h.waitFor('the program in the tab that asked again', () => h.pictured(others[1]));
  assert.deepEqual(errors, []);
  await context.close();
});

test('a tab that goes in the middle of a move leaves the first running, and saying so',
     async () => {
  const { context, first, others: [second] } = await tabs(2);
  // The second tab goes as soon as it hears that the first is ready:
  // its "taking" never comes.
  await second.evaluate(() => {
    const post = BroadcastChannel.prototype.postMessage;
    BroadcastChannel.prototype.postMessage = function (m) {
      if (m && m.answer === 'taking') return undefined;
      return post.call(this, m);
    };
  });
  await second.click('#move-here');
  await h.waitFor('the first tab to say it goes on', async () =>
      /went before KESTRIM could move there: it goes on here/.test(await tabsLine(first)));
  await second.close();
  assert.equal(await first.isHidden('#ended'), true);
  await ask(first, 'ARE YOU THERE');
  await h.waitFor('a reply in the first tab', async () =>
      h.conversationPixels(await h.canvasPixels(first), h.colour(11)) > 0);
  await context.close();
});

test('a waiting tab sees the running tab close and offers to start KESTRIM', async () => {
  const { context, first, others: [second] } = await tabs(2);
  assert.match(await tabsLine(second), /open in another tab/);
  await first.close();
  await h.waitFor('the offer to start', async () =>
      /no longer open in another tab/.test(await tabsLine(second)));
  assert.equal(await second.textContent('#move-here'), 'Start KESTRIM here');
  await second.click('#move-here');
  await h.waitFor('the program in the second tab', () => h.pictured(second));
  assert.doesNotMatch(await tabsLine(second), /another tab/);
  await context.close();
});
