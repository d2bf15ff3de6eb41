// The page in a real browser: the main screen, a reply, the help viewer,
// LOOK with a new word, the keys the browser must leave alone, speech, the
// goodbye line, and what is learned kept across a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

// A page in a browser profile of its own; the welcome ended as a user ends it.
async function started(query = '', init = null) {
  const context = await browser.newContext();
  if (init) await context.addInitScript(init);
  const errors = [];
  const page = await h.openPage(context, server.url + query, errors);
  await page.keyboard.type('1');
  await h.settle(page);
  return { context, page, errors };
}

const golden = (name) => h.decodePng(readFileSync(path.join(h.env.goldenDir, name)));

function area(pixels, width, x0, y0, w, h0) {
  const out = [];
  for (let y = y0; y < y0 + h0; ++y)
    for (let x = x0; x < x0 + w; ++x) out.push(h.rgbAt(pixels, width, x, y).join(','));
  return out;
}

async function storeFile(page, name) {
  return page.evaluate((n) => {
    const fs = Module.FS;
    const found = fs.readdir('/kestrim').find((f) => f.toLowerCase() === n.toLowerCase());
    return found ? Array.from(fs.readFile('/kestrim/' + found)) : null;
  }, name);
}

// The browser's own store, read apart from the program's copy in memory.
async function storedInBrowser(page, name) {
  return page.evaluate((n) => new Promise((resolve) => {
    const open = indexedDB.open('/kestrim');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/kestrim/' + n);
      get.onsuccess = () => resolve(get.result && get.result.contents
                                    ? Array.from(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
    open.onerror = () => resolve(null);
  }), name);
}

// The windows whose content depends on the run: the welcome in the input
// screen, the messages and the clock.
const CHANGING = [[196, 49, 428, 154], [196, 212, 428, 50], [196, 286, 228, 112],
                  [460, 292, 120, 40]];
const changing = (x, y) => CHANGING.some(([ax, ay, aw, ah]) =>
    x >= ax && x < ax + aw && y >= ay && y < ay + ah);

test('the main screen after start-up, whole-number scale, sharp pixels, border colour', async () => {
  const { context, page, errors } = await started();
  await h.pointTo(page, 600, 150);  // over the input screen, which is not compared
  await h.settle(page);
  const want = golden('main_screen.png');
  const got = await h.canvasPixels(page);
  const wrong = [];
  for (let y = 0; y < 480; ++y)
    for (let x = 0; x < 640; ++x)
      if (!changing(x, y) && !h.same(h.rgbAt(got, 640, x, y), h.rgbAt(want.pixels, 640, x, y)))
        wrong.push([x, y]);
  assert.equal(wrong.length, 0, `pixels differ from the golden main screen, first at ${wrong[0]}`);

  // 1400 x 1100 fits the picture twice over: every screen pixel is a 2 x 2
  // block of its colour, and around it lies the border colour (colour 3,
  // which the main screen sets to 13, 13, 13).
  const shot = h.decodePng(await page.screenshot());
  h.keepArtifact('main_screen_page.png', await page.screenshot());
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  assert.deepEqual([box.w, box.h], [1280, 960]);
  for (const [x, y] of [[5, 5], [100, 380], [613, 20], [320, 470]]) {
    const px = got.subarray((y * 640 + x) * 4, (y * 640 + x) * 4 + 3);
    for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
      assert.deepEqual(h.rgbAt(shot.pixels, shot.width, box.x + 2 * x + dx, box.y + 2 * y + dy),
                       Array.from(px), `screen pixel ${x},${y}`);
    }
  }
  const border = h.colour(3, [[13, 13, 13], [13, 13, 13], [13, 13, 13], [13, 13, 13]]);
  assert.deepEqual(h.rgbAt(shot.pixels, shot.width, box.x - 4, box.y + 100), border);
  assert.deepEqual(h.rgbAt(shot.pixels, shot.width, box.x + box.w + 4, box.y + box.h - 1), border);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a question gets a reply in colour 11', async () => {
  const { context, page } = await started();
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('a reply in colour 11', async () =>
      h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0);
  await context.close();
});

test("the program's keys have no browser default; other keys keep theirs", async () => {
  const { context, page } = await started();
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => keysSeen.push([e.key, e.defaultPrevented]));
  });
  // Ctrl and Alt combinations the program has no use for are the browser's.
  // Tab last: it moves the keys on to the page's controls.
  const keys = ['F3', 'Backspace', 'a', 'ArrowLeft', 'F12', 'Control+r', 'Control+f',
                'Control+l', 'Alt+ArrowLeft', 'Control+Home', 'Tab'];
  for (const key of keys) {
    await page.keyboard.press(key);
    await h.settle(page);
  }
  const seen = (await page.evaluate(() => keysSeen)).filter(([k]) => k !== 'Control' && k !== 'Alt');
  assert.deepEqual(seen, [['F3', true], ['Backspace', true], ['a', true],
                          ['ArrowLeft', true], ['F12', false], ['r', false], ['f', false],
                          ['l', false], ['ArrowLeft', false], ['Home', true], ['Tab', false]]);
  await context.close();
});

test('F1 opens the help viewer on its main page and X puts the screen back', async () => {
  const { context, page } = await started();
  // The pointer is kept at the panel's lower right corner, as in the window.
  await h.pointTo(page, 600, 450);
  await h.settle(page);
  const PANEL = [115, 87, 414, 312];
  const pointer = (x, y) => x >= 521 && y >= 389;
  const clock = (x, y) => x >= 488 && x < 552 && y >= 304 && y < 320;
  const panel = (px, skipClock) => {
    const out = [];
    for (let y = PANEL[1]; y < PANEL[1] + PANEL[3]; ++y)
      for (let x = PANEL[0]; x < PANEL[0] + PANEL[2]; ++x)
        out.push(pointer(x, y) || (skipClock && clock(x, y)) ? '-' : h.rgbAt(px, 640, x, y).join(','));
    return out.join(' ');
  };
  const before = panel(await h.canvasPixels(page), true);
  await page.keyboard.press('F1');
  const g = golden('help_dialog_main.png');
  const want = [];
  for (let y = 0; y < g.height; ++y)
    for (let x = 0; x < g.width; ++x)
      want.push(pointer(PANEL[0] + x, PANEL[1] + y) ? '-' : h.rgbAt(g.pixels, g.width, x, y).join(','));
  await h.waitFor('the help viewer on its main page', async () =>
      panel(await h.canvasPixels(page), false) === want.join(' '));
  await page.keyboard.press('x');
  await h.waitFor('the screen as before the help', async () =>
      panel(await h.canvasPixels(page), true) === before);
  await context.close();
});

test('LOOK with a new word stores its translation at once, F3 its index, in the browser store', async () => {
  const { context, page } = await started();
  const translation = 'a dog, 4 legs; 2 ears (at least)!';
  await page.keyboard.press('F6');
  await page.keyboard.type('dog');
  await page.keyboard.press('Enter');
  await page.keyboard.type(translation);
  await page.keyboard.press('Enter');
  await h.settle(page);
  const record = Array.from(Buffer.from(translation.padEnd(73, ' '), 'latin1'));
  assert.deepEqual(await storeFile(page, 'kestrim.dat'), record);
  // The record is kept as it is written, before any save.
  await h.waitFor('the translation in the browser store', async () =>
      JSON.stringify(await storedInBrowser(page, 'kestrim.dat')) === JSON.stringify(record));
  await page.keyboard.press('F3');
  const index = Array.from(Buffer.from('DoG   ', 'latin1'));
  await h.waitFor('the index in the browser store', async () =>
      JSON.stringify(await storedInBrowser(page, 'kestrim.ind')) === JSON.stringify(index));
  assert.deepEqual(await storedInBrowser(page, 'kestrim.dat'), record);
  await context.close();
});

test('what is learned survives a reload; the page stores it as the tab goes', async () => {
  const { context, page } = await started();
  await page.keyboard.type('HELLO THERE');
  await page.keyboard.press('Enter');
  await h.settle(page);
  await page.keyboard.press('F3');
  await h.waitFor('the saved memory in the browser store', async () =>
      (await storedInBrowser(page, 'KESTRIM.m0'))?.length === 32775);
  const saved = await storeFile(page, 'KESTRIM.m0');

  const printed = [];
  page.on('console', (m) => printed.push(m.text()));
  await page.reload();
  await h.waitFor('the program again', () => h.pictured(page));
  assert.deepEqual(await storeFile(page, 'KESTRIM.m0'), saved);
  assert.ok(!printed.some((t) => t.includes('not found')), printed.join('\n'));

  // More is learned and not saved by the program: going away, the page has
  // the program save it and puts it into the store.
  await page.keyboard.type('1');
  await h.settle(page);
  await page.keyboard.type('AND WHAT ELSE');
  await page.keyboard.press('Enter');
  await h.settle(page);
  await page.reload();
  await h.waitFor('the program again', () => h.pictured(page));
  const after = await storeFile(page, 'KESTRIM.m0');
  assert.equal(after?.length, 32775);
  assert.notDeepEqual(after, saved, 'the second question was saved as the tab went');
  await context.close();
});

test('goodbye ends the program with a line on the page and a button to start again', async () => {
  const { context, page, errors } = await started();
  await page.click('#take-out');
  await h.waitFor('the note of the files taken out', async () =>
      /Taken out/.test(await h.messageLine(page)));
  await page.keyboard.press('F7');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  // The goodbye line and what became of the files, each a line of its own;
  // the note of what was done before goes.
  assert.match(await page.textContent('#ended-text'), /^End KESTRIM {2}program$/);
  assert.equal(await page.textContent('#ended-note'), 'Everything it learned is kept.');
  const [line, note] = await page.evaluate(() => ['ended-text', 'ended-note'].map((id) =>
      document.getElementById(id).getBoundingClientRect().top));
  assert.ok(note > line, 'the note under the goodbye line');
  assert.doesNotMatch(await h.messageLine(page), /Taken out/);
  assert.equal((await storeFile(page, 'KESTRIM.ch'))?.length, 266);
  // The program's end is quiet: its status (goodbye's, 1, as on the
  // desktop) reached the page, and nothing was left uncaught on the way.
  const ended = await h.waitFor('the exit status', async () => {
    const s = await h.pageState(page);
    return s && s.exitStatus !== null && { status: s.exitStatus };
  });
  assert.equal(ended.status, 1);
  assert.deepEqual(errors, []);
  await page.click('#start-again');
  await h.waitFor('the program started again', async () => {
    const s = await h.pageState(page);
    return s && s.running && s.firstFrameMs !== null;
  });
  assert.equal(await page.isHidden('#ended'), true);
  await context.close();
});

// Speech through the page's synthesis, recorded and ended at once, since a
// browser without a voice may never report the end.
const recordSpeech = () => {
  window.spokenTexts = [];
  if (!window.speechSynthesis) return;
  speechSynthesis.speak = (u) => {
    spokenTexts.push(u.text);
    setTimeout(() => u.onend && u.onend(), 20);
  };
};

test('speech: off by default; with ?speech=1 F4 switches it and the text is spoken whole', async () => {
  {
    const { context, page } = await started('', recordSpeech);
    await page.keyboard.press('F4');
    await page.keyboard.type('HI');
    await page.keyboard.press('Enter');
    await h.settle(page);
    assert.deepEqual(await page.evaluate(() => spokenTexts), []);
    assert.equal(await page.isChecked('#speech'), false);
    await context.close();
  }
  // Started with speech, the page waits for a key before KESTRIM starts, as
  // browsers speak only after one; the speaker is on from the start; F4
  // switches it off and on again.
  const context = await browser.newContext();
  await context.addInitScript(recordSpeech);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.goto(server.url + '?speech=1');
  await page.waitForSelector('#gate:not([hidden])');
  assert.equal(await page.evaluate(() => !!document.querySelector('script[src="kestrim.js"]')), false);
  await page.keyboard.press('Space');
  await h.waitFor('the program after the key', () => h.pictured(page));
  await page.keyboard.type('1');
  await h.settle(page);
  assert.equal(await page.isChecked('#speech'), true);
  const spoken = () => page.evaluate(() => spokenTexts);
  assert.ok((await spoken()).includes('My name is  kestrim'), JSON.stringify(await spoken()));
  await page.keyboard.press('F4');
  await h.settle(page);
  const before = (await spoken()).length;
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.settle(page);
  assert.equal((await spoken()).length, before, 'nothing spoken with the speaker off');
  await page.keyboard.press('F4');
  await h.settle(page);
  await page.keyboard.press('F7');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  assert.deepEqual((await spoken()).slice(-2),
                   ['Good! bye  my friend.        Saving system data.', 'Chaa!o.']);
  await context.close();
});

// Every turn of the page's audio context, and the tones sounding at each.
const recordAudio = () => {
  window.audioTurns = [];
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      window.audioContext = this;
      let sounding = 0;
      this.addEventListener('statechange', () => audioTurns.push([this.state, sounding]));
      const create = this.createOscillator.bind(this);
      this.createOscillator = () => {
        const o = create();
        const start = o.start.bind(o), stop = o.stop.bind(o);
        o.start = (...a) => { ++sounding; return start(...a); };
        o.stop = (...a) => { --sounding; return stop(...a); };
        return o;
      };
    }
  };
};

test('the audio context runs only while a tone sounds', async () => {
  const { context, page } = await started('', recordAudio);
  const state = () => page.evaluate(() => window.audioContext && audioContext.state);
  const turns = () => page.evaluate(() => audioTurns);
  await h.waitFor('the context suspended at the prompt', async () => (await state()) === 'suspended');
  await page.keyboard.press('F1');
  await h.settle(page);
  // Going back from the help's main page is refused with a beep, twice.
  for (const beep of [1, 2]) {
    const from = (await turns()).length;
    await page.keyboard.press('Escape');
    await h.waitFor(`beep ${beep} sounded`, async () =>
        (await turns()).slice(from).some(([s, sounding]) => s === 'running' && sounding === 1));
    await h.waitFor(`the context suspended after beep ${beep}`, async () =>
        (await state()) === 'suspended' && (await turns()).at(-1)[1] === 0);
  }
  await context.close();
});

test('SLEEP keeps the page responsive and ends with a key', { timeout: 120000 }, async () => {
  const { context, page } = await started();
  const button = () => h.canvasArea(page, 22, 342, 106, 22);
  const before = await button();
  await page.keyboard.press('F5');
  await h.waitFor('the SLEEP button lit', async () => (await button()) !== before);
  // While the memory dreams, the browser still draws frames and runs the
  // page's own work.
  for (let i = 0; i < 5; ++i) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  assert.equal((await h.pageState(page)).waiting, false, 'still dreaming');
  await page.keyboard.press('a');
  await h.waitFor('the SLEEP button out', async () => (await button()) === before);
  await h.settle(page);
  // The program answers after the dream as before it.
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('a reply after the dream', async () =>
      h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0);
  await context.close();
});

test('a phrase the browser refuses to speak is told once, and KESTRIM goes on', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.refusals = 0;
    speechSynthesis.speak = (u) => {
      refusals++;
      setTimeout(() => u.onerror && u.onerror({ error: 'not-allowed' }), 0);
    };
  });
  const page = await context.newPage();
  await page.goto(server.url + '?speech=1');
  await page.click('#gate');
  await h.waitFor('the program', () => h.pictured(page));
  await page.keyboard.type('1');
  await h.settle(page);
  await page.keyboard.type('HI');
  await page.keyboard.press('Enter');
  await h.waitFor('a reply in colour 11', async () =>
      h.conversationPixels(await h.canvasPixels(page), h.colour(11)) > 0);
  assert.ok(await page.evaluate(() => refusals) > 1, 'more than one phrase refused');
  const told = (await h.messageLine(page)).match(/refused to speak \(not-allowed\)/g) || [];
  assert.equal(told.length, 1, await h.messageLine(page));
  await context.close();
});

// Take-out and a move to another tab may ask for a save at the same time:
// one save answers both, the earlier first.
test('two saves asked at once are both answered by the save', async () => {
  const { context, page } = await started();
  const order = await page.evaluate(async () => {
    const session = await import('./session.js');
    const order = [];
    await Promise.all([session.requestSave().then(() => order.push('first')),
                       session.requestSave().then(() => order.push('second'))]);
    return order;
  });
  assert.deepEqual(order, ['first', 'second']);
  await context.close();
});

test('each line of the message line is one sentence that ends once', async () => {
  const { context, page } = await started();
  const CASES = [
    ['Saved', 'Saved.'], ['Saved.', 'Saved.'], ['Saved. \n', 'Saved.'], ['Wait...', 'Wait.'],
    ['Is the speech command there?', 'Is the speech command there?'], ['Done!', 'Done!'],
    ['It said (a reason).', 'It said (a reason).'], ['  ', ''],
  ];
  for (const [text, want] of CASES) {
    const line = await page.evaluate(async (t) => {
      const { say } = await import('./message.js');
      say(t);
      return document.getElementById('message').textContent.split('\n').at(-1);
    }, text);
    assert.equal(line, want, JSON.stringify(text));
  }
  await context.close();
});

// After any control of the page, and a click anywhere but a text field, the
// keys go to the program at once.
test('typing right after a click on any of the page\'s controls reaches KESTRIM', async () => {
  const { context, page } = await started();
  page.on('filechooser', () => {});  // the chooser caught from the start
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => keysSeen.push([e.key, e.defaultPrevented]));
  });
  const CLICKS = [
    ['Take files out', () => page.click('#take-out')],
    ['Full screen', () => page.click('#full-screen')],
    ['Bring in files, chooser closed', async () => {
      const chooser = page.waitForEvent('filechooser');
      await page.click('#bring-in-button');
      await (await chooser).setFiles([]);
    }],
    ['the bar', () => page.mouse.click(5, 1095)],
    ['the message line', () => page.click('#message', { position: { x: 5, y: 5 } })],
  ];
  for (const [what, click] of CLICKS) {
    await page.evaluate(() => { keysSeen = []; });
    await click();
    await page.keyboard.press('a');
    await h.waitFor(`the key after ${what}`, () => page.evaluate(() => keysSeen.length > 0));
    assert.deepEqual(await page.evaluate(() => keysSeen), [['a', true]], `a key after ${what}`);
    await page.keyboard.press('Backspace');
    await h.settle(page);
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  }
  await context.close();
});

test('opened from disk, the page says to serve it', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto('file://' + path.join(h.env.webDir, 'index.html'));
  await h.waitFor('the message', async () => /make serve-web/.test(await h.messageLine(page)));
  assert.doesNotMatch(await h.messageLine(page), /object/);
  await context.close();
});

test('the page allows only its own origin, and kestrim.js names no build directory', async () => {
  const elsewhere = await h.serve();
  const { context, page } = await started();
  const fetched = (url) => page.evaluate((u) => fetch(u).then(() => 'fetched', () => 'refused'), url);
  assert.equal(await fetched(server.url + 'kestrim.data'), 'fetched');
  assert.equal(await fetched(elsewhere.url + 'kestrim.data'), 'refused');
  await context.close();
  await elsewhere.close();

  const script = readFileSync(path.join(h.env.webDir, 'kestrim.js'), 'utf8');
  for (const dir of [h.env.webDir, path.resolve(h.here, '../..')]) {
    assert.equal(script.indexOf(dir), -1, `kestrim.js names ${dir}`);
  }
});

test('a window moved to a screen of another pixel ratio lays the picture out for it', async () => {
  // The picture's size on the page and the pixels drawn for it; where it
  // stands also hangs on how the bar's text wraps, which a move may round
  // otherwise than a fresh page does.
  const layout = (page) => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { box: [r.width, r.height, c.width, c.height].join(' '), ratio: devicePixelRatio,
             width: innerWidth, height: innerHeight };
  });
  // Two screens side by side, the second of twice the pixel density.
  const screens = await h.launch(['--screen-info={0,0 1600x1200}{1600,0 3200x2400 devicePixelRatio=2}']);
  try {
    await movedToSecondScreen(screens, layout);
  } finally {
    await screens.close();
  }
});

async function movedToSecondScreen(screens, layout) {
  const context = await screens.newContext({ viewport: null });
  const page = await h.openPage(context, server.url, [], false);
  const before = await layout(page);
  const cdp = await context.newCDPSession(page);
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { left: 1700, top: 10 } });
  await h.waitFor('the second screen', async () => (await layout(page)).ratio === 2);
  // As a page opened there at once lays it out.
  const there = await layout(page);
  const fresh = await browser.newContext({ viewport: { width: there.width, height: there.height },
                                           deviceScaleFactor: 2 });
  const want = (await layout(await h.openPage(fresh, server.url, [], false))).box;
  await fresh.close();
  assert.notEqual(before.box, want);
  await h.waitFor('the picture laid out for the second screen', async () =>
      (await layout(page)).box === want);
}
