// Files in and out of the page: the learned files taken out after the
// scripted session are the bytes the desktop build writes for it, and files
// brought in (in any case of their names) are the ones the program uses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from './harness.mjs';

const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];
let server, browser, scratch, desktopDir;

before(async () => {
  const missing = h.missingParts();
  assert.deepEqual(missing, [], 'missing for the browser tests: ' + missing.join('; '));
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kestrim-web-files-'));
  desktopDir = path.join(scratch, 'desktop');
  h.nativeSessionFiles(desktopDir);
  server = await h.serve();
  browser = await h.launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Clicks "Take files out" and keeps each download in dir; names as given.
async function takeOut(page, dir) {
  const names = [];
  const done = new Promise((resolve) => {
    page.on('download', async (d) => {
      await d.saveAs(path.join(dir, d.suggestedFilename()));
      names.push(d.suggestedFilename());
      if (names.length === LEARNED.length) resolve();
    });
  });
  await page.click('#take-out');
  await Promise.race([done, h.waitFor('four downloads', () => false, 30000)]);
  return names.sort();
}

test('files taken out after the scripted session are those of the desktop build', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await h.openPage(context, server.url);
  await h.runSession(page);
  const webDir = mkdtempSync(path.join(scratch, 'web-'));
  assert.deepEqual(await takeOut(page, webDir), [...LEARNED].sort());
  for (const name of LEARNED) {
    const web = readFileSync(path.join(webDir, name));
    const desktop = readFileSync(path.join(desktopDir, name));
    assert.ok(web.length > 0 || name === 'kestrim.ind', `${name} is empty`);
    assert.ok(web.equals(desktop), `${name}: ${web.length} bytes from the page, ` +
              `${desktop.length} from the desktop, first difference at ` +
              `${web.findIndex((b, i) => b !== desktop[i])}`);
  }
  await context.close();
});

test('files brought in, in another case, are used; other files are refused', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await h.openPage(context, server.url);
  await page.keyboard.type('1');
  await h.settle(page);
  const files = readdirSync(desktopDir).filter((n) => LEARNED.includes(n)).map((n) => ({
    name: n === 'KESTRIM.m0' ? 'kestrim.M0' : n.toUpperCase(),
    mimeType: 'application/octet-stream',
    buffer: readFileSync(path.join(desktopDir, n)),
  }));
  files.push({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
  const printed = [];
  page.on('console', (m) => printed.push(m.text()));
  await page.setInputFiles('#bring-in', files);
  // The page starts the program again with them.
  await page.waitForEvent('load', { timeout: 30000 });
  await h.waitFor('the program again', () => page.evaluate(() =>
      window.Module && Module.page && Module.page.state.firstFrameMs !== null));
  await page.keyboard.type('1');
  await h.settle(page);
  assert.ok(!printed.some((t) => t.includes('not found')), printed.join('\n'));
  // What was taken is confirmed by name.
  const told = await h.messageLine(page);
  for (const f of files.slice(0, -1)) assert.ok(told.includes(f.name), `${f.name} in "${told}"`);
  assert.ok(!/Brought in:.*notes\.txt/.test(told), told);
  const names = await page.evaluate(() => Module.FS.readdir('/kestrim'));
  for (const n of ['kestrim.M0', 'KESTRIM.CH', 'KESTRIM.IND', 'KESTRIM.DAT'])
    assert.ok(names.includes(n), `${n} in ${names}`);
  assert.ok(!names.includes('KESTRIM.m0') && !names.includes('notes.txt'), `${names}`);

  // LOOK finds the word of the desktop's dictionary.
  await page.keyboard.press('F6');
  await page.keyboard.type('dog');
  await page.keyboard.press('Enter');
  await h.settle(page);
  const line = await h.canvasPixels(page);
  let text = 0;
  for (let y = 434; y <= 456; ++y)
    for (let x = 164; x <= 616; ++x) text += h.same(h.rgbAt(line, 640, x, y), h.colour(2)) ? 1 : 0;
  assert.ok(text > 200, `the stored translation in the help line (${text} pixels)`);

  // Taken out again unchanged, under the names they came in with.
  await page.keyboard.press('Escape');
  await h.settle(page);
  const outDir = mkdtempSync(path.join(scratch, 'out-'));
  await takeOut(page, outDir);
  assert.ok(readFileSync(path.join(outDir, 'KESTRIM.CH'))
                .equals(readFileSync(path.join(desktopDir, 'KESTRIM.ch'))));
  await context.close();
});
