// Files in and out of the page: the learned files taken out after the
// scripted session are one zip of the bytes the desktop build writes for it;
// that zip, or the loose files (in any case of their names), brought in are
// the ones the program uses, and a zip that is not whole changes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import * as h from './harness.mjs';

const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];
let server, browser, scratch, desktopDir;

before(async () => {
  ({ server, browser, scratch } = await h.openTests({ scratch: 'kestrim-web-files-' }));
  desktopDir = path.join(scratch, 'desktop');
  h.nativeSessionFiles(desktopDir);
});
after(() => h.closeTests({ server, browser, scratch }));

// Unpacks a zip with a reader of its own, apart from the page's; the names
// of its members, which must all lie at its top.
function unzip(zip, dir) {
  return execFileSync('python3', ['-c', `
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad: sys.exit("damaged member " + bad)
z.extractall(sys.argv[2])
print("\\n".join(z.namelist()))`, zip, dir], { encoding: 'utf8' }).trim().split('\n');
}

// A zip made here, with members of the given names and bytes.
function makeZip(file, members) {
  execFileSync('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in json.loads(sys.argv[2]):
        z.writestr(name, bytes(data))`, file,
    JSON.stringify(members.map(([n, b]) => [n, Array.from(b)]))]);
  return file;
}

// Anchors the page clicks to download something, counted from the page's start.
function countDownloads() {
  window.kestrimDownloads = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) window.kestrimDownloads.push(this.download);
    return click.call(this);
  };
}

// Clicks "Take files out": one download, a zip, unpacked into dir. Returns
// the zip's path and its members' names.
async function takeOut(page, dir) {
  const before = await page.evaluate(() => window.kestrimDownloads.length);
  const download = page.waitForEvent('download', { timeout: 30000 });
  await page.click('#take-out');
  const d = await download;
  assert.match(d.suggestedFilename(), /\.zip$/);
  const zip = path.join(dir, d.suggestedFilename());
  await d.saveAs(zip);
  // Take-out has ended when it says what it took out.
  await h.waitFor('the take-out to end', () => page.evaluate((name) =>
      document.getElementById('message').textContent.includes(name), d.suggestedFilename()));
  assert.deepEqual(await page.evaluate((n) => window.kestrimDownloads.slice(n), before),
                   [d.suggestedFilename()], 'one download');
  return { zip, names: unzip(zip, dir).sort() };
}

async function fresh(init = countDownloads) {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(init);
  const page = await h.openPage(context, server.url);
  return { context, page };
}

// The conversation window after KESTRIM is started and asked a few
// questions: past the first replies it answers from what it learned.
async function repliesAfterStart(page) {
  await page.keyboard.type('1');
  await h.settle(page);
  for (const question of ['WHO ARE YOU', 'WHERE ARE YOU FROM', 'DO YOU LIKE DOGS', 'WHAT IS YOUR NAME']) {
    await page.keyboard.type(question);
    await page.keyboard.press('Enter');
    await h.settle(page);
    await page.keyboard.press('Escape');
    await h.settle(page);
  }
  const pixels = await h.canvasPixels(page);
  assert.ok(h.conversationPixels(pixels, h.colour(11)) > 0, 'replies in colour 11');
  return h.canvasArea(page, 200, 53, 420, 146);
}

async function restarted(page) {
  await h.waitFor('the program again', () => h.pictured(page));
}

test('the files taken out after the scripted session are one zip of the desktop build\'s files, ' +
     'and the zip brought into a fresh profile gives the same replies', async () => {
  const { context, page } = await fresh();
  await h.runSession(page);
  const webDir = mkdtempSync(path.join(scratch, 'web-'));
  const { zip, names } = await takeOut(page, webDir);
  assert.deepEqual(names, [...LEARNED].sort());
  for (const name of LEARNED) {
    const web = readFileSync(path.join(webDir, name));
    const desktop = readFileSync(path.join(desktopDir, name));
    assert.ok(web.length > 0 || name === 'kestrim.ind', `${name} is empty`);
    assert.ok(web.equals(desktop), `${name}: ${web.length} bytes from the page, ` +
              `${desktop.length} from the desktop, first difference at ` +
              `${web.findIndex((b, i) => b !== desktop[i])}`);
  }
  await page.reload();
  await restarted(page);
  const original = await repliesAfterStart(page);
  await context.close();

  // Another profile, which first answers as a KESTRIM that learned nothing.
  const other = await fresh();
  const unlearned = await repliesAfterStart(other.page);
  assert.notEqual(unlearned, original, 'what was learned shows in the replies');
  await other.page.setInputFiles('#bring-in', zip);
  await other.page.waitForEvent('load', { timeout: 30000 });
  await restarted(other.page);
  for (const name of LEARNED) {
    const kept = await other.page.evaluate((n) => Array.from(Module.FS.readFile('/kestrim/' + n)), name);
    assert.ok(Buffer.from(kept).equals(readFileSync(path.join(desktopDir, name))), `${name} brought in`);
  }
  assert.equal(await repliesAfterStart(other.page), original, 'the same replies');
  await other.context.close();
});

// A zip whose member inflates to far more than its zip says: 40 MiB of
// zeros said to be 1000 bytes.
function makeBomb(file) {
  execFileSync('python3', ['-c', `
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("help.hlp", bytes(40 << 20))
b = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<I", b, b.find(b"PK\\x03\\x04") + 22, 1000)
struct.pack_into("<I", b, b.find(b"PK\\x01\\x02") + 24, 1000)
open(sys.argv[1], "wb").write(b)`, file]);
  return file;
}

test('a zip or loose files not whole, too large or not KESTRIM\'s are refused, said in one ' +
     'sentence each, and nothing changes', async () => {
  const { context, page } = await fresh();
  await page.keyboard.type('1');
  await h.settle(page);
  // Every line the message line shows, as it shows it.
  await page.evaluate(() => {
    window.messages = [];
    const line = document.getElementById('message');
    new MutationObserver(() => window.messages.push(line.textContent))
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
  const learned = LEARNED.map((n) => [n, readFileSync(path.join(desktopDir, n))]);
  const dir = mkdtempSync(path.join(scratch, 'bad-'));
  const cut = readFileSync(makeZip(path.join(dir, 'whole.zip'), learned));
  const loose = (files) => () => files.map(([name, buffer]) =>
      ({ name, mimeType: 'application/octet-stream', buffer }));
  const cases = [
    ['damaged.zip', () => { const f = path.join(dir, 'damaged.zip');
                            writeFileSync(f, cut.subarray(0, cut.length - 30)); return f; },
     'is not a zip that can be read'],
    ['no-dat.zip', (f) => makeZip(f, learned.slice(0, 3)), 'lacks kestrim.dat'],
    // A zip is known by its first bytes, whatever it is called.
    ['no-dat.bin', (f) => makeZip(f, learned.slice(0, 3)), 'no-dat.bin lacks kestrim.dat'],
    ['others.zip', (f) => makeZip(f, [['notes.txt', Buffer.from('x')]]), 'holds none of'],
    ['twice.zip', (f) => makeZip(f, [...learned, ['old/KESTRIM.CH', Buffer.from('x')]]),
     'holds KESTRIM.ch twice'],
    ['bomb.zip', makeBomb, 'help.hlp in bomb.zip is too large for KESTRIM'],
    ['changed.zip', (f) => {
      execFileSync('python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("help.hlp", b"KESTRIM" * 100)
b = bytearray(open(sys.argv[1], "rb").read())
b[b.find(b"KESTRIM") + 3] ^= 1
open(sys.argv[1], "wb").write(b)`, f]);
      return f;
    }, 'help.hlp in changed.zip could not be read (it is damaged)'],
    // Loose files come by the zip's rules.
    ['a lone empty KESTRIM.m0', loose([['KESTRIM.m0', Buffer.alloc(0)]]),
     'lack KESTRIM.ch, kestrim.ind, kestrim.dat'],
    ['three learned files', loose(learned.slice(1)), 'lack KESTRIM.m0'],
    ['a help file too large', loose([['help.hlp', Buffer.alloc((32 << 20) + 1, 65)]]),
     'help.hlp is too large for KESTRIM'],
  ];
  const before = await page.evaluate(() => Module.FS.readdir('/kestrim').sort());
  for (const [name, make, says] of cases) {
    await page.setInputFiles('#bring-in', make(path.join(dir, name)));
    const told = await h.waitFor(`the page to say what is wrong with ${name}`, async () => {
      const line = await h.messageLine(page);
      return line.includes(says) && line;
    });
    assert.match(told, /^Nothing was brought in: /, name);
    for (const line of told.split('\n')) assert.match(line, /[^.]\.$/, `one full stop: ${line}`);
  }
  const seen = await page.evaluate(() => window.messages);
  assert.ok(seen.some((m) => /^Reading bomb\.zip\.$/.test(m)), 'a line while the zip is read');
  assert.deepEqual(await page.evaluate(() => Module.FS.readdir('/kestrim').sort()), before);
  assert.equal((await h.pageState(page)).running, true, 'KESTRIM goes on');
  await context.close();
});

test('files brought in, in another case, are used; other files are refused', async () => {
  const { context, page } = await fresh();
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
  await h.waitFor('the program again', () => h.pictured(page));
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
  assert.deepEqual((await takeOut(page, outDir)).names,
                   ['KESTRIM.CH', 'KESTRIM.DAT', 'KESTRIM.IND', 'kestrim.M0']);
  assert.ok(readFileSync(path.join(outDir, 'KESTRIM.CH'))
                .equals(readFileSync(path.join(desktopDir, 'KESTRIM.ch'))));
  await context.close();
});
