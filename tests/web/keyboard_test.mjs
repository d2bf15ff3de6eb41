// The page from the keyboard alone: Tab and Shift+Tab between the picture
// and every control, each control worked with Enter and with Space, the
// keys back with KESTRIM after a click on a control, and the help viewer's
// selection said and marked for a visitor who cannot see it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

async function started(query = '', options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const errors = [];
  const page = await h.openPage(context, server.url + query, errors, !options.viewport);
  await h.waitFor('the welcome', async () =>
      (await h.saidAsText(page)).includes('system: Press any key to continue.'));
  return { context, page, errors };
}

// What has the keys: the focused element's id (a key of the phone's row by
// its key), null when it is the page itself.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e && e !== document.body ? e.id || e.dataset.key : null;
});

// Everything the keys could reach as the page is laid out now: shown,
// enabled and in the order of Tab, in the page's order.
const reachable = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('button, input, select, textarea, a[href], [tabindex]'))
      .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0)
      .map((e) => e.id || e.dataset.key));

// The elements met pressing key from where the keys are, until they leave
// the page or come back to the picture.
async function walk(page, key) {
  const met = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press(key);
    const now = await focused(page);
    if (now === null || now === 'screen') return { met, end: now };
    met.push(now);
  }
  throw new Error(`${key} never left the controls: ${met.join(', ')}`);
}

// Tab on from where the keys are until they are on the control.
async function tabTo(page, id) {
  for (let i = 0; i < 40; ++i) {
    if (await focused(page) === id) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached ${id}`);
}

// A look into a page that may be between two loads: nothing seen yet.
const meanwhile = (page, look) => page.evaluate(look).catch(() => false);

const CONTROLS = ['bring-in-button', 'take-out', 'full-screen', 'speech', 'show-text',
                  'whole-pixels'];

test('Tab walks from the picture through every control and off the page, Shift+Tab back ' +
     'to the picture; a key typed there is KESTRIM\'s', async () => {
  const { context, page, errors } = await started();
  await page.keyboard.type('1');
  await h.settle(page);
  assert.equal(await focused(page), 'screen', 'the picture has the keys at the start');
  for (const shown of [false, true]) {
    const order = await reachable(page);
    assert.equal(order[0], 'screen', order.join(', '));
    const forth = await walk(page, 'Tab');
    assert.deepEqual(forth.met, order.slice(1), 'every control that can be reached, in order');
    assert.deepEqual(forth.met, shown ? ['transcript', ...CONTROLS] : CONTROLS);
    assert.equal(forth.end, null, 'the last control lets the keys go on to the browser');
    // From the browser's own part, Shift+Tab comes back into the page.
    const back = await walk(page, 'Shift+Tab');
    assert.deepEqual(back.met, [...forth.met].reverse());
    assert.equal(back.end, 'screen', 'Shift+Tab ends on the picture');
    if (!shown) {
      // The conversation as text, when shown, is the first stop after the picture.
      await tabTo(page, 'show-text');
      await page.keyboard.press('Space');
      await h.waitFor('the text shown', () => page.isVisible('#transcript'));
      await page.keyboard.press('Shift+Tab');
      while (await focused(page) !== 'screen') await page.keyboard.press('Shift+Tab');
    }
  }
  // Back on the picture the keys are KESTRIM's.
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('the question asked', async () =>
      (await h.saidAsText(page, '#transcript-lines')).includes('question: You: HI'));
  assert.deepEqual(errors, []);
  await context.close();
});

test('every control works from the keyboard, with Enter and with Space, and keeps the keys',
     async () => {
  const { context, page, errors } = await started();
  // The browser's chooser is caught only once the driver has asked for it,
  // which it does when the first listener comes: ask now, long before the
  // first press, so that a busy machine cannot let a chooser slip past.
  page.on('filechooser', () => {});
  await page.keyboard.type('1');
  await h.settle(page);
  await page.keyboard.press('F3');  // learned files to take out
  await h.settle(page);
  const checked = (id) => page.isChecked('#' + id);
  const WORKS = {
    'bring-in-button': async (key) => {
      // The chooser is closed for the page only when it says so: a press
      // before that would find the browser's chooser still open.
      const closed = page.evaluate(() => new Promise((resolve) => {
        const input = document.getElementById('bring-in');
        input.addEventListener('cancel', resolve, { once: true });
        input.addEventListener('change', resolve, { once: true });
      }));
      const chooser = page.waitForEvent('filechooser', { timeout: 10000 });
      await page.keyboard.press(key);
      await (await chooser).setFiles([]);
      await closed;
    },
    'take-out': async (key) => {
      const download = page.waitForEvent('download', { timeout: 30000 });
      await page.keyboard.press(key);
      assert.equal((await download).suggestedFilename(), 'kestrim-files.zip');
    },
    'full-screen': async (key) => {
      await page.keyboard.press(key);
      await h.waitFor('full screen', () => page.evaluate(() =>
          document.fullscreenElement?.id === 'screen'));
      // In full screen the picture alone is shown, and it has the keys.
      assert.equal(await focused(page), 'screen');
      await page.evaluate(() => document.exitFullscreen());
      await h.waitFor('full screen left', () => page.evaluate(() => !document.fullscreenElement));
      await tabTo(page, 'full-screen');
    },
    'show-text': async (key) => {
      const was = await page.isVisible('#transcript');
      await page.keyboard.press(key);
      await h.waitFor('the text shown or hidden', async () =>
          (await page.isVisible('#transcript')) !== was);
    },
    'whole-pixels': async (key) => {
      const was = await checked('whole-pixels');
      await page.keyboard.press(key);
      await h.waitFor('the box switched', async () => (await checked('whole-pixels')) !== was);
    },
  };
  for (const [id, works] of Object.entries(WORKS)) {
    await tabTo(page, id);
    for (const key of ['Enter', 'Space']) {
      await works(key);
      assert.equal(await focused(page), id, `${id} keeps the keys after ${key}`);
    }
  }
  // Speech starts KESTRIM again, with the box as it was left; the gate
  // before a start with speech is passed by a key.
  await tabTo(page, 'speech');
  await page.keyboard.press('Space');
  await h.waitFor('the gate before the start with speech', () => meanwhile(page, () =>
      new URLSearchParams(location.search).get('speech') === '1' &&
      !document.getElementById('gate').hidden));
  assert.equal(await focused(page), 'gate');
  // Tab leads past the gate to the controls, and back; a key there starts.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'bring-in-button');
  assert.equal(await page.isVisible('#gate'), true, 'Tab does not start KESTRIM');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'gate');
  await page.keyboard.press('Enter');
  await h.waitFor('the welcome again', () => meanwhile(page, () =>
      !!document.querySelector('#spoken p.said-system')));
  assert.equal(await checked('speech'), true);
  await tabTo(page, 'speech');
  await page.keyboard.press('Enter');
  await h.waitFor('the start without speech', async () => (await meanwhile(page, () =>
      !new URLSearchParams(location.search).has('speech'))) && h.pictured(page));
  assert.equal(await checked('speech'), false);
  assert.deepEqual(errors.filter((e) => !/speech|speak/i.test(e)), []);
  await context.close();
});

test('a click on any of the page\'s controls gives the keys back to KESTRIM', async () => {
  const { context, page } = await started();
  page.on('filechooser', () => {});  // the chooser caught from the start
  await page.keyboard.type('1');
  await h.settle(page);
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => keysSeen.push([e.key, e.defaultPrevented]));
  });
  const CLICKS = [
    ['the conversation-as-text box', () => page.click('#show-text')],
    ['its words', () => page.click('text=Show the conversation as text')],
    ['the whole-pixels box', () => page.click('#whole-pixels')],
    ['Bring in files, a file chosen', async () => {
      const chooser = page.waitForEvent('filechooser');
      await page.click('#bring-in-button');
      await (await chooser).setFiles({ name: 'notes.txt', mimeType: 'text/plain',
                                       buffer: Buffer.from('x') });
    }],
  ];
  for (const [what, click] of CLICKS) {
    await page.evaluate(() => { keysSeen = []; });
    await click();
    await page.keyboard.press('a');
    await h.waitFor(`the key after ${what}`, () => page.evaluate(() => keysSeen.length > 0));
    assert.deepEqual(await page.evaluate(() => keysSeen), [['a', true]], `a key after ${what}`);
    assert.equal(await focused(page), 'screen', `the picture has the keys after ${what}`);
    await page.keyboard.press('Backspace');
    await h.settle(page);
  }
  // After the clicks, a control worked from the keyboard keeps the keys.
  await tabTo(page, 'whole-pixels');
  await page.keyboard.press('Space');
  assert.equal(await focused(page), 'whole-pixels', 'the keys stay after a click before');
  await context.close();
});

// The help viewer's lines in the live region: the page, then the reference
// Enter follows.
const helpSaid = async (page) => (await h.saidAsText(page))
    .filter((l) => l.startsWith('help:') || l.startsWith('reference:'));
const marked = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('#transcript-lines mark'), (m) => [
    Array.from(document.querySelectorAll('#transcript-lines p')).indexOf(m.closest('p')),
    m.textContent]));

test('in the help viewer the live region says the page and each reference the arrows select; ' +
     'the text view marks it', async () => {
  const { context, page } = await started();
  await page.keyboard.type('1');
  await h.settle(page);
  await page.check('#show-text');
  await page.focus('#screen');
  await page.keyboard.press('F1');
  await h.waitFor('the first reference said', async () => (await helpSaid(page)).length === 2);
  const [main, first] = await helpSaid(page);
  assert.match(main, /^help: Help page: The main screen\n/);
  assert.equal(first, 'reference: Reference 1 of 6: Asking KESTRIM');
  const helpIndex = async () => page.evaluate(() =>
    Array.from(document.querySelectorAll('#transcript-lines p'))
        .findLastIndex((p) => p.className === 'said-help'));
  const mainAt = await helpIndex();
  assert.deepEqual(await marked(page), [[mainAt, 'Asking KESTRIM']]);
  // The list's text is the page's, the mark only around its words.
  const text = await page.evaluate((i) =>
    document.querySelectorAll('#transcript-lines p')[i].textContent, mainAt);
  assert.equal('help: ' + text, main);

  const MOVES = [['ArrowDown', '2 of 6: The dictionary'], ['ArrowRight', '3 of 6: Saving, the clock'],
                 ['ArrowUp', '2 of 6: The dictionary'], ['ArrowLeft', '1 of 6: Asking KESTRIM'],
                 ['ArrowUp', '1 of 6: Asking KESTRIM'], ['ArrowDown', '2 of 6: The dictionary']];
  for (const [key, said] of MOVES) {
    const before = (await helpSaid(page)).length;
    await page.keyboard.press(key);
    await h.waitFor(`the reference after ${key}`, async () =>
        (await helpSaid(page)).length === before + 1);
    assert.equal((await helpSaid(page)).at(-1), 'reference: Reference ' + said, key);
    assert.deepEqual(await marked(page), [[mainAt, said.replace(/^.* of \d+: /, '')]], key);
  }
  // Enter follows the one said: its page comes up, with its own first
  // reference, and only that is marked.
  const before = (await helpSaid(page)).length;
  await page.keyboard.press('Enter');
  await h.waitFor('the page followed', async () => (await helpSaid(page)).length > before);
  assert.match((await helpSaid(page))[before], /^help: Help page: The dictionary\n/);
  const now = await marked(page);
  assert.ok(now.length <= 1 && (now.length === 0 || now[0][0] === await helpIndex()),
            JSON.stringify(now));
  await context.close();
});

// A help file brought in may name a reference's words earlier on its line:
// the mark goes on the one at the column the viewer tells.
test('the mark falls on the reference at its column, not on like words before it', async () => {
  const { context, page } = await started();
  await page.check('#show-text');
  const around = await page.evaluate(async () => {
    const { shown } = await import('./transcript.js');
    shown(3, '  A dog, and a Dog box:\n   see Dog    Dog \n');
    shown(6, '1 1 1 14 Dog');
    const mark = document.querySelector('#transcript-lines p:last-child mark');
    return mark && [mark.previousSibling.textContent, mark.textContent, mark.nextSibling?.textContent];
  });
  assert.deepEqual(around, ['see Dog    ', 'Dog', '']);
  await context.close();
});

test('the live region keeps the newest 40 lines', async () => {
  const { context, page } = await started();
  await page.keyboard.type('1');
  await h.settle(page);
  await page.keyboard.press('F1');
  await h.waitFor('the first reference said', async () =>
      (await h.saidAsText(page)).at(-1) === 'reference: Reference 1 of 6: Asking KESTRIM');
  // 44 moves between the first two references, then two on to the fourth.
  const keys = [...Array(44).keys()].map((i) => (i % 2 ? 'ArrowUp' : 'ArrowDown'));
  keys.push('ArrowDown', 'ArrowDown', 'ArrowDown');
  for (const key of keys) await page.keyboard.press(key);
  await h.waitFor('the last move said', async () =>
      (await h.saidAsText(page)).at(-1) === 'reference: Reference 4 of 6: SLEEP');
  const said = await h.saidAsText(page);
  assert.equal(said.length, 40);
  assert.deepEqual(said.slice(-4), ['reference: Reference 1 of 6: Asking KESTRIM',
                                    'reference: Reference 2 of 6: The dictionary',
                                    'reference: Reference 3 of 6: Saving, the clock',
                                    'reference: Reference 4 of 6: SLEEP']);
  assert.ok(!said.some((l) => l.startsWith('greeting:')), 'the oldest lines went');
  await context.close();
});

test('on a phone with a keyboard, Tab reaches the row of keys, which works with Enter and Space',
     async () => {
  const context = await browser.newContext({ viewport: { width: 412, height: 915 },
                                             deviceScaleFactor: 2.625, hasTouch: true,
                                             isMobile: true });
  const page = await h.openPage(context, server.url, [], false);
  await h.waitFor('the welcome', async () =>
      (await h.saidAsText(page)).includes('system: Press any key to continue.'));
  await page.keyboard.press('1');
  await h.settle(page);
  const helpPages = async () => (await h.saidAsText(page)).filter((l) => l.startsWith('help:'));
  await tabTo(page, 'F1');
  await page.keyboard.press('Enter');
  await h.waitFor('the help page said', async () => (await helpPages()).length === 1);
  // The key went to KESTRIM, and the keys with it, for the arrows in the help.
  assert.equal(await focused(page), 'typing');
  await tabTo(page, 'Enter');
  await page.keyboard.press('Space');
  await h.waitFor('the page the first reference leads to', async () =>
      (await helpPages()).length === 2);
  await context.close();
});
