// The conversation as text in a real browser: the live region a screen
// reader follows, the list a visitor may show beside the picture, a picture
// that stays as it is, and a page that axe-core finds nothing wrong with.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

// The test puts axe-core into the page itself, whatever the page allows.
async function started() {
  const context = await browser.newContext({ bypassCSP: true });
  const errors = [];
  const page = await h.openPage(context, server.url, errors);
  await h.waitFor('the welcome', async () =>
      (await h.saidAsText(page)).includes('system: Press any key to continue.'));
  return { context, page, errors };
}

// The picture but for the clock's window, which goes on ticking.
function withoutClock(pixels) {
  const out = Uint8Array.from(pixels);
  for (let y = 292; y < 332; ++y) out.fill(0, (y * 640 + 460) * 4, (y * 640 + 580) * 4);
  return out;
}

const GREETING = 'greeting: KESTRIM: WELCOME TO VELUNDRA!\nTALK WITH KESTRIM.\nWISH YOU GOOD LUCK!';

test('the live region says the greeting and the system lines at start-up, then each reply; ' +
     'the dictionary says what it found', async () => {
  const { context, page, errors } = await started();
  assert.deepEqual(await h.saidAsText(page), [GREETING, 'system: Press any key to continue.']);
  await page.keyboard.type('1');
  await h.settle(page);
  assert.deepEqual((await h.saidAsText(page)).slice(2), [
    'system: My name is KESTRIM', 'system: I want to talk with You',
    'system: Input Your questions']);
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('the reply said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('reply: KESTRIM: ')));
  assert.match((await h.saidAsText(page)).at(-1), /^reply: KESTRIM: \S/);
  // The question is the visitor's own: not read out again.
  assert.ok(!(await h.saidAsText(page)).some((l) => l.startsWith('question:')));

  const translation = 'a dog, 4 legs';
  for (const [typed, seen] of [[translation, 'system: Word is not found.'],
                               ['', 'translation: Translation: ' + translation]]) {
    await page.keyboard.press('F6');
    await page.keyboard.type('dog');
    await page.keyboard.press('Enter');
    await h.waitFor(seen, async () => (await h.saidAsText(page)).includes(seen));
    await page.keyboard.type(typed);
    await page.keyboard.press('Enter');
    await h.settle(page);
  }
  assert.deepEqual(await page.evaluate(() => document.getElementById('spoken').getAttribute(
      'aria-live')), 'polite');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the switch shows the conversation as text beside the picture and leaves the picture ' +
     'as it is', async () => {
  const { context, page } = await started();
  await page.keyboard.type('1');
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('the reply said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('reply:')));
  await h.settle(page);
  assert.equal(await page.isVisible('#transcript'), false);
  // Switched without moving the pointer, whose arrow is part of the picture,
  // once the picture is still.
  await h.pointTo(page, 600, 150);
  const picture = async () => JSON.stringify(Array.from(withoutClock(await h.canvasPixels(page))));
  let before = null;
  await h.waitFor('a still picture', async () => {
    const now = await picture();
    const still = now === before;
    before = now;
    return still;
  });
  const toggle = () => page.evaluate(() => document.getElementById('show-text').click());
  await toggle();
  assert.equal(await page.isChecked('#show-text'), true);
  assert.equal(await page.isVisible('#transcript'), true);
  const list = await h.saidAsText(page, '#transcript-lines');
  // The same lines as the live region, with the question asked among them.
  assert.deepEqual(list.filter((l) => !l.startsWith('question:')), await h.saidAsText(page));
  assert.ok(list.includes('question: You: HI'), list.join('\n'));
  await h.waitFor('the picture beside the text, not under it', () => page.evaluate(() => {
    const [p, t] = ['canvas', 'transcript'].map((id) =>
        document.getElementById(id).getBoundingClientRect());
    return p.width > 0 && p.right <= t.left;
  }));
  // Nothing of this draws on the picture: with the list hidden again the
  // picture is the one before, laid out as before.
  await toggle();
  assert.equal(await page.isVisible('#transcript'), false);
  await h.waitFor('the picture as before', async () => (await picture()) === before);
  await toggle();
  // The text can be taken as text.
  const selected = await page.evaluate(() => {
    const s = getSelection();
    s.selectAllChildren(document.getElementById('transcript-lines'));
    return s.toString();
  });
  assert.match(selected, /You: HI[\s\S]*KESTRIM: /);
  await context.close();
});

test('axe-core finds nothing wrong after start-up, with the help viewer open and with the ' +
     'conversation shown as text', async () => {
  const { context, page } = await started();
  assert.deepEqual(await h.axeViolations(page), [], 'at start-up');
  const name = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.getAttribute('role'), c.getAttribute('aria-label')];
  });
  assert.equal(name[0], 'img');
  assert.ok(name[1].length > 0, 'the picture has a name');
  await page.keyboard.type('1');
  await h.settle(page);
  await page.keyboard.press('F1');
  await h.waitFor('the help page said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('help: Help page: ')));
  assert.deepEqual(await h.axeViolations(page), [], 'with the help viewer open');
  await page.keyboard.press('Escape');
  await h.settle(page);
  await page.check('#show-text');
  assert.deepEqual(await h.axeViolations(page), [], 'with the conversation shown as text');
  await context.close();
});
