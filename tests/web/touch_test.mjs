// The page on a phone (a touch screen, no keyboard but the one on the
// screen) and the right mouse button's rules: typing that arrives as text
// only, the row of the program's keys, taps and a long press, and the right
// button in the conversation window, elsewhere and in the help viewer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import * as h from './harness.mjs';

let server, browser, scratch;

before(async () => ({ server, browser, scratch } = await h.openTests({ scratch: 'kestrim-web-touch-' })));
after(() => h.closeTests({ server, browser, scratch }));

const PHONE = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625,
                hasTouch: true, isMobile: true, bypassCSP: true };

async function phone() {
  const context = await browser.newContext(PHONE);
  const errors = [];
  const page = await h.openPage(context, server.url, errors, false);
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, errors };
}

// Where screen pixel (x, y) of the picture is on the page, in CSS px.
async function onPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + (x + 0.5) * r.w / 640, y: r.y + (y + 0.5) * r.h / 480 };
}

// Text as a phone's keyboard sends it: no key events at all.
const insert = (cdp, text) => cdp.send('Input.insertText', { text });

// A tap on a key of the row under the picture.
async function key(page, name) {
  const b = await page.locator(`#keys button[data-key="${name}"]`).boundingBox();
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}

const replies = (page) => h.saidAsText(page).then((all) => all.filter((l) => l.startsWith('reply:')));

test('on a phone, typing that comes as text only passes the welcome and asks four questions, ' +
     'with the desktop build\'s replies', async () => {
  const { context, page, cdp, errors } = await phone();
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('touch')),
               true, 'the page knows it is on a touch screen');
  assert.equal(await page.isVisible('#keys'), true, 'the row of keys is shown');
  // Upright, the picture's space is the phone's whole width at the picture's
  // shape, with the keys right under it.
  const [space, keys] = await page.evaluate(() => ['screen', 'keys'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, bottom: r.bottom };
  }));
  assert.deepEqual([space.left, space.width], [0, 412]);
  assert.ok(Math.abs(space.height - 309) <= 1, 'a 4:3 space: ' + space.height);
  assert.ok(Math.abs(keys.top - space.bottom) <= 1, 'the keys under the picture');
  // The picture drawn in that space, not the box alone: the canvas on the
  // page at least 90% of the width, its pixels the phone's own (none of them
  // stretched by the browser).
  const drawn = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { left: r.left, width: r.width, height: r.height, pixels: c.width, rows: c.height,
             ratio: window.devicePixelRatio };
  });
  assert.equal(drawn.ratio, 2.625);
  assert.ok(drawn.width >= 0.9 * 412, 'the picture ' + drawn.width + ' CSS px wide');
  assert.ok(drawn.left >= 0 && drawn.left + drawn.width <= 412 + 0.5, 'inside the width');
  assert.ok(Math.abs(drawn.pixels - drawn.width * drawn.ratio) <= 1 &&
            Math.abs(drawn.rows - drawn.height * drawn.ratio) <= 1,
            `drawn at ${drawn.pixels} x ${drawn.rows} device pixels for ` +
            `${drawn.width} x ${drawn.height} CSS px`);
  // A tap on the picture gives the keys to the text field, which brings up
  // the keyboard.
  const corner = await onPage(page, 4, 4);
  await page.touchscreen.tap(corner.x, corner.y);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'TEXTAREA');

  const typed = [];
  await page.evaluate(() => {
    window.keyEvents = 0;
    document.addEventListener('keydown', (e) => { if (e.isTrusted) window.keyEvents++; }, true);
  });
  for (const step of h.sessionSteps('phone_session.txt')) {
    if (step.type !== undefined) {
      await insert(cdp, step.type);
      typed.push(step.type);
    } else if (step.key === 'Enter') {
      await insert(cdp, '\n');
    } else {
      await key(page, step.key);  // Esc, which no phone keyboard has
    }
    await h.settle(page);
  }
  assert.equal(await page.evaluate(() => window.keyEvents), 0, 'no key event reached the page');
  assert.equal(await page.inputValue('#typing'), '', 'the field keeps nothing back');
  const want = h.nativeSessionReplies('phone_session.txt', path.join(scratch, 'phone'));
  assert.equal(want.length, 4, 'the desktop build replied to four questions: ' + want);
  assert.deepEqual(await replies(page), want.map((r) => 'reply: KESTRIM: ' + r));
  // The questions as the program took them, in the visible list.
  const asked = (await h.saidAsText(page, '#transcript-lines'))
      .filter((l) => l.startsWith('question:'));
  assert.deepEqual(asked, typed.slice(1).map((q) => 'question: You: ' + q));
  assert.deepEqual(errors, []);
  await context.close();
});

test('on a phone, Backspace and a word the keyboard composes reach the program as keys',
     async () => {
  const { context, page, cdp } = await phone();
  const corner = await onPage(page, 4, 4);
  await page.touchscreen.tap(corner.x, corner.y);
  await insert(cdp, '1');
  await h.settle(page);
  // The keyboard composes "HELLP", takes back the P and ends the word as
  // HELLO; then one Backspace that arrives as an edit, not a key.
  await cdp.send('Input.imeSetComposition', { text: 'HELLP', selectionStart: 5, selectionEnd: 5 });
  await cdp.send('Input.imeSetComposition', { text: 'HELL', selectionStart: 4, selectionEnd: 4 });
  await insert(cdp, 'HELLO X');
  await page.evaluate(() => document.getElementById('typing').dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true,
                                      bubbles: true })));
  await insert(cdp, 'THERE\n');
  await h.settle(page);
  // A keyboard plugged into the tablet types into the field too, each key once.
  await page.keyboard.press('Escape');
  await page.keyboard.type('HI YOU');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await h.settle(page);
  const asked = (await h.saidAsText(page, '#transcript-lines'))
      .filter((l) => l.startsWith('question:'));
  assert.deepEqual(asked, ['question: You: HELLO THERE', 'question: You: HI YO']);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing');
  await context.close();
});

test('on a phone on its side, the picture has the whole height and the keys stand beside it',
     async () => {
  const context = await browser.newContext({ ...PHONE, viewport: { width: 915, height: 412 } });
  const page = await h.openPage(context, server.url, [], false);
  const [stage, space, keys] = await page.evaluate(() => ['stage', 'screen', 'keys'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, height: r.height };
  }));
  assert.deepEqual([space.top, space.height], [stage.top, stage.height]);
  assert.ok(keys.left >= space.right - 1, 'the keys beside the picture');
  await context.close();
});

test('on a phone, the row of keys gives F1, Enter and Esc, and Enter asks', async () => {
  const { context, page, cdp } = await phone();
  const corner = await onPage(page, 4, 4);
  await page.touchscreen.tap(corner.x, corner.y);
  await insert(cdp, '1');
  await h.settle(page);
  const helpPages = async () => (await h.saidAsText(page)).filter((l) => l.startsWith('help:'));
  // F1 opens the help on its main page, Enter follows the first reference,
  // Esc goes back.
  await key(page, 'F1');
  await h.waitFor('the help page said', async () => (await helpPages()).length === 1);
  assert.match((await helpPages())[0], /^help: Help page: The main screen/);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'typing',
               'the keyboard stays up');
  await key(page, 'Enter');
  await h.waitFor('the page the reference leads to', async () => (await helpPages()).length === 2);
  await key(page, 'Escape');
  await h.waitFor('the main page again', async () => (await helpPages()).length === 3);
  const pages = await helpPages();
  assert.notEqual(pages[1], pages[0]);
  assert.equal(pages[2], pages[0]);
  // X from the keyboard leaves the help; a question sent with the row's Enter.
  await insert(cdp, 'x');
  await h.settle(page);
  await insert(cdp, 'HI');
  await key(page, 'Enter');
  await h.waitFor('a reply', async () => (await replies(page)).length === 1);
  assert.deepEqual(await h.axeViolations(page), [], 'the phone\'s page, keys and all');
  await context.close();
});

// The conversation window is wiped by the right button: a reply drawn in
// colour 11 goes.
async function replyShown(page) {
  await h.waitFor('a reply in colour 11', async () =>
      h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0);
}
async function conversationWiped(page) {
  await h.waitFor('the conversation window wiped', async () =>
      h.conversationPixels(await h.canvasPixels(page), h.colour(11)) === 0);
}

test('on a phone, a long press is a right click and a tap a left one', async () => {
  const { context, page, cdp } = await phone();
  const corner = await onPage(page, 4, 4);
  await page.touchscreen.tap(corner.x, corner.y);
  await insert(cdp, '1');
  await h.settle(page);
  await insert(cdp, 'HI\n');
  await replyShown(page);
  // A tap there is a left click, which leaves the window as it is.
  const at = await onPage(page, 560, 150);
  await page.touchscreen.tap(at.x, at.y);
  await h.settle(page);
  assert.ok(h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0);
  // Held, the finger right-clicks once, while it is still down.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
                                               touchPoints: [{ x: at.x, y: at.y }] });
  await conversationWiped(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // A tap on the HELP button is a left click on it.
  const help = await onPage(page, 75, 232);
  await page.touchscreen.tap(help.x, help.y);
  await h.waitFor('the help page said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('help:')));
  await context.close();
});

// The question typed so far, drawn in colour 2 in the input window.
const typedPixels = (pixels) => {
  let n = 0;
  for (let y = 221; y < 270; ++y)
    for (let x = 201; x < 620; ++x) n += h.same(h.rgbAt(pixels, 640, x, y), h.colour(2)) ? 1 : 0;
  return n;
};

test('on a phone, a long press over a button is a right click only: lifted there, it clicks ' +
     'nothing more', async () => {
  const { context, page, cdp } = await phone();
  const corner = await onPage(page, 4, 4);
  await page.touchscreen.tap(corner.x, corner.y);
  await insert(cdp, '1');
  await h.settle(page);
  const empty = typedPixels(await h.canvasPixels(page));
  await insert(cdp, 'ABC');
  await h.waitFor('the line typed', async () => typedPixels(await h.canvasPixels(page)) > empty);
  // Held on HELP, the finger right-clicks, which is Esc there: the line goes.
  const help = await onPage(page, 75, 232);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
                                               touchPoints: [{ x: help.x, y: help.y }] });
  await h.waitFor('the line cleared by the right click', async () =>
      typedPixels(await h.canvasPixels(page)) === empty);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await h.settle(page);
  // Lifted over the button, no left click follows: HELP stays shut...
  assert.ok(!(await h.saidAsText(page)).some((l) => l.startsWith('help:')), 'no help opened');
  // ...where a tap opens it.
  await page.touchscreen.tap(help.x, help.y);
  await h.waitFor('the help page said', async () =>
      (await h.saidAsText(page)).some((l) => l.startsWith('help:')));
  await context.close();
});

test('the right mouse button: the conversation window wiped, Esc elsewhere, back in the help',
     async () => {
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  await page.keyboard.type('1');
  await h.settle(page);
  const rightClick = async (x, y) => {
    await h.pointTo(page, x, y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
  };
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await replyShown(page);
  await rightClick(560, 150);
  await conversationWiped(page);

  // In the input window it is Esc: the line typed so far goes.
  await page.keyboard.type('ABC');
  await h.settle(page);
  await rightClick(560, 240);
  await h.settle(page);
  await page.keyboard.type('HOW');
  await page.keyboard.press('Enter');
  await h.settle(page);
  const asked = (await h.saidAsText(page, '#transcript-lines'))
      .filter((l) => l.startsWith('question:'));
  assert.deepEqual(asked, ['question: You: HI', 'question: You: HOW']);

  // In the help viewer's text it goes back to the page before.
  const helpPages = async () => (await h.saidAsText(page)).filter((l) => l.startsWith('help:'));
  await page.keyboard.press('F1');
  await page.keyboard.press('Enter');  // the first reference
  await h.waitFor('the page the reference leads to', async () => (await helpPages()).length === 2);
  await rightClick(300, 200);
  await h.waitFor('the main help page again', async () => (await helpPages()).length === 3);
  const pages = await helpPages();
  assert.notEqual(pages[1], pages[0]);
  assert.equal(pages[2], pages[0]);
  await context.close();
});
