// The page for a screen reader and on a phone: axe-core finds nothing wrong
// in any state the visitor can bring it to (start-up, the help viewer, LOOK,
// the conversation as text, the phone held upright, a second tab and the
// tab that gave way), every control has a name and a role, the dictionary's
// prompts are said, an upright phone shows the conversation as text under
// its keys, and a finger leaves no arrow on the picture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

// The test puts axe-core into the page itself, whatever the page allows.
async function welcomed(context, errors = []) {
  const page = await h.openPage(context, server.url, errors);
  await h.waitFor('the welcome', async () =>
      (await h.saidAsText(page)).includes('system: Press any key to continue.'));
  return page;
}

const saidSince = async (page, n) => (await h.saidAsText(page)).slice(n);

test('axe finds nothing in any state of the desktop page; each control has its role and name; ' +
     'the dictionary\'s prompts are said', async () => {
  const context = await browser.newContext({ bypassCSP: true });
  const errors = [];
  const page = await welcomed(context, errors);
  assert.deepEqual(await h.axeViolations(page), [], 'at start-up');
  const ROLES = [['button', 'Bring in files'], ['button', 'Take files out'],
                 ['button', 'Full screen'], ['checkbox', 'Speech (starts KESTRIM again)'],
                 ['checkbox', 'Show the conversation as text'],
                 ['checkbox', 'Whole pixels only'], ['application', 'KESTRIM']];
  for (const [role, name] of ROLES) {
    assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, `${role} ${name}`);
  }
  await page.keyboard.type('1');
  await h.settle(page);

  await page.keyboard.press('F1');
  await h.waitFor('the help page and its reference said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('reference:')));
  assert.deepEqual(await h.axeViolations(page), [], 'with the help viewer open');
  await page.keyboard.press('x');
  await h.settle(page);

  // LOOK says what to type at each step.
  let n = (await h.saidAsText(page)).length;
  await page.keyboard.press('F6');
  await h.waitFor('the prompt for the word', async () =>
      (await saidSince(page, n)).includes('system: Input word for database.'));
  assert.deepEqual(await h.axeViolations(page), [], 'with LOOK waiting for a word');
  await page.keyboard.type('cat');
  await page.keyboard.press('Enter');
  await h.waitFor('the word not found', async () =>
      (await saidSince(page, n)).includes('system: Word is not found.'));
  await page.keyboard.type('a cat');
  await page.keyboard.press('Enter');
  await h.settle(page);
  n = (await h.saidAsText(page)).length;
  await page.keyboard.press('F6');
  await page.keyboard.type('cat');
  await page.keyboard.press('Enter');
  await h.waitFor('the prompt to edit the translation', async () =>
      (await saidSince(page, n)).includes('system: Edit translation string.'));
  assert.deepEqual(await saidSince(page, n), [
    'system: Input word for database.', 'system: Looking for...',
    'system: Edit translation string.', 'translation: Translation: a cat']);
  assert.deepEqual(await h.axeViolations(page), [], 'with LOOK editing a translation');
  await page.keyboard.press('Escape');
  await h.settle(page);

  await page.check('#show-text');
  await page.keyboard.press('F1');
  await h.waitFor('a reference marked in the text', () => page.isVisible('#transcript-lines mark'));
  assert.deepEqual(await h.axeViolations(page), [], 'with the conversation shown as text');
  assert.deepEqual(errors, []);
  await context.close();
});

test('axe finds nothing in a second tab, nor in the tab that gave way; Move here and Start ' +
     'again work from the keyboard', async () => {
  const context = await browser.newContext({ bypassCSP: true });
  const first = await welcomed(context);
  const second = await context.newPage();
  await second.goto(server.url);
  await h.waitFor('the other tab named', async () =>
      /open in another tab/.test(await h.messageLine(second)));
  assert.deepEqual(await h.axeViolations(second), [], 'in the tab that waits');
  await second.focus('#move-here');
  await second.keyboard.press('Enter');
  await h.waitFor('the program in the second tab', () => h.pictured(second));
  await first.waitForSelector('#ended:not([hidden])');
  assert.equal(await first.evaluate(() => document.activeElement.id), 'start-again');
  assert.deepEqual(await h.axeViolations(first), [], 'in the tab that gave way');
  await first.keyboard.press('Space');
  await h.waitFor('the first tab starting again, to find KESTRIM in the other', async () =>
      /open in another tab/.test(await h.messageLine(first)));
  await context.close();
});

const PHONE = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625,
                hasTouch: true, isMobile: true, bypassCSP: true };

const box = (page, id) => page.evaluate((i) => {
  const r = document.getElementById(i).getBoundingClientRect();
  return { top: r.top, bottom: r.bottom, left: r.left, width: r.width, height: r.height };
}, id);

test('on a phone held upright the conversation as text fills the space under the keys, and axe ' +
     'finds nothing; on its side it follows the box again', async () => {
  const context = await browser.newContext(PHONE);
  const page = await h.openPage(context, server.url, [], false);
  await h.waitFor('the text under the keys', () => page.isVisible('#transcript'));
  const [keys, text] = [await box(page, 'keys'), await box(page, 'transcript')];
  assert.ok(text.top >= keys.bottom - 1, `the text (${text.top}) under the keys (${keys.bottom})`);
  assert.ok(text.bottom <= 915 && text.height > 200, JSON.stringify(text));
  assert.equal(text.width, 412);
  await h.waitFor('the welcome in the text', async () =>
      (await h.saidAsText(page, '#transcript-lines')).includes('system: Press any key to continue.'));
  // The box would change nothing there: it is not offered.
  assert.equal(await page.isVisible('#show-text'), false);
  assert.deepEqual(await h.axeViolations(page), [], 'upright');
  await page.setViewportSize({ width: 915, height: 412 });
  await h.waitFor('the text hidden on its side', async () => !(await page.isVisible('#transcript')));
  assert.equal(await page.isVisible('#show-text'), true);
  await context.close();
});

// Where screen pixel (x, y) of the picture is on the page, in CSS px.
async function onPage(page, x, y) {
  const r = await box(page, 'canvas');
  return { x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480 };
}

// The picture but for the clock's window, which goes on ticking.
async function stillPicture(page) {
  const pixels = await h.canvasPixels(page);
  for (let y = 292; y < 332; ++y) pixels.fill(0, (y * 640 + 460) * 4, (y * 640 + 580) * 4);
  return Buffer.from(pixels).toString('base64');
}

test('a finger leaves no arrow on the picture; a mouse has one', async () => {
  for (const touch of [false, true]) {
    const context = await browser.newContext(touch ? PHONE : {});
    const page = await h.openPage(context, server.url, [], !touch);
    await h.waitFor('the welcome', async () =>
        (await h.saidAsText(page)).includes('system: Press any key to continue.'));
    await page.keyboard.press('1');
    await h.settle(page);
    const before = await stillPicture(page);
    // A tap, or a click, on a spot of the conversation window that does nothing.
    const at = await onPage(page, 560, 120);
    if (touch) {
      await page.touchscreen.tap(at.x, at.y);
    } else {
      await page.mouse.click(at.x, at.y);
    }
    await h.settle(page);
    const after = await stillPicture(page);
    if (touch) assert.equal(after, before, 'nothing drawn where the finger was');
    else assert.notEqual(after, before, 'the mouse arrow moved to the click');
    await context.close();
  }
});
