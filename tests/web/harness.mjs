// What the browser tests and the browser benchmark share: the page served on
// 127.0.0.1, Debian's chromium driven through playwright-core, the picture as
// the canvas holds it and as a screenshot shows it, the scripted session, and
// waiting for what is looked for (never for a fixed time).
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import os from 'node:os';
import path from 'node:path';

export const env = {
  webDir: process.env.KESTRIM_WEB_DIR,
  modules: process.env.KESTRIM_WEB_MODULES,
  nativeSession: process.env.KESTRIM_NATIVE_SESSION,
  dataDir: process.env.KESTRIM_DATA_DIR,
  goldenDir: process.env.KESTRIM_GOLDEN_DIR,
  artifacts: process.env.KESTRIM_WEB_ARTIFACTS || '/tmp/kestrim-web-artifacts',
};
export const here = path.dirname(new URL(import.meta.url).pathname);
// The page's sources: its document, its modules, its worker's template.
export const pageSources = path.resolve(here, '../../src/platform/backend/web');
// The page's modules by name (web_library.js is the program's, not the page's).
export function pageModules() {
  return readdirSync(pageSources).filter((n) => n.endsWith('.js') && n !== 'web_library.js');
}

// Says what is missing instead of failing somewhere further on.
export function missingParts() {
  const missing = [];
  if (!env.webDir || !existsSync(path.join(env.webDir, 'kestrim.wasm'))) {
    missing.push(`the page (${env.webDir}/kestrim.wasm): run make web (needs Debian's emscripten and node-acorn)`);
  }
  if (!env.modules || !existsSync(path.join(env.modules, 'playwright-core'))) {
    missing.push(`playwright-core in ${env.modules}: run make web-test-deps (needs npm)`);
  }
  if (!chromiumPath()) missing.push("chromium on PATH or in KESTRIM_CHROMIUM: install Debian's chromium");
  return missing;
}

export function chromiumPath() {
  if (process.env.KESTRIM_CHROMIUM) return process.env.KESTRIM_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir || '.', name);
      if (existsSync(p)) return p;
    }
  }
  return null;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// A static server for build-web/ on a free port of 127.0.0.1.
export async function serve(dir = env.webDir) {
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? 'index.html' : path.basename(url.pathname);
    const file = path.join(dir, name);
    if (!existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Closed, it answers nothing more: the browser's open connections go too.
  return { url: `http://127.0.0.1:${server.address().port}/`,
           close: () => new Promise((resolve) => {
             server.close(() => resolve());
             server.closeAllConnections();
           }) };
}

export async function launch(extraArgs = []) {
  const require = createRequire(path.join(env.modules, 'x.js'));
  const { chromium } = require('playwright-core');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push(...extraArgs);
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// What each browser test file starts with: the parts it needs there, a
// scratch directory where a prefix is given, the page served (unless serve
// is false) and the browser launched; closeTests ends what was opened.
export async function openTests({ scratch = null, serve: serving = true } = {}) {
  const missing = missingParts();
  assert.deepEqual(missing, [], 'missing for the browser tests: ' + missing.join('; '));
  return {
    scratch: scratch ? mkdtempSync(path.join(os.tmpdir(), scratch)) : undefined,
    server: serving ? await serve() : undefined,
    browser: await launch(),
  };
}

export async function closeTests({ server, browser, scratch } = {}) {
  await browser?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
}

export async function waitFor(what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// What the page tells of the program's run, from the page's own module of
// it: its state (the first picture's time, frames drawn, whether it waits
// for the user, saves and store writes, the exit status) and whether it
// runs. null while the page has no such module (it loads, or is gone).
export async function pageState(page) {
  try {
    return await page.evaluate(async () => {
      try {
        const run = await import(new URL('session.js', location.href).href);
        return { ...run.state, running: run.isRunning() };
      } catch {
        return null;
      }
    });
  } catch {
    return null;  // the page went (a reload) while it was asked
  }
}

// The program has drawn its first picture.
export const pictured = async (page) => (await pageState(page))?.firstFrameMs != null;

// Opens the page and waits for the program's first picture.
export async function openPage(context, url, errors = [], viewport = true) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  if (viewport) await page.setViewportSize({ width: 1400, height: 1100 });
  await page.goto(url);
  await waitFor('the first picture', () => pictured(page));
  return page;
}

// The program waits for the user and the picture has stopped changing.
export async function settle(page) {
  let last = -1;
  await waitFor('the program to wait for the user', async () => {
    const s = await pageState(page);
    if (!s) return false;
    const settled = s.waiting && s.frames === last;
    last = s.frames;
    return settled;
  });
}

// Moves the real pointer over screen pixel (x, y) of the picture.
export async function pointTo(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  await page.mouse.move(r.x + (x + 0.5) * r.w / 640, r.y + (y + 0.5) * r.h / 480);
}

// Key names of session.txt as the browser names them.
const KEYS = { Enter: 'Enter', Escape: 'Escape', Backspace: 'Backspace', Tab: 'Tab' };

export function sessionSteps(name = 'session.txt') {
  return readFileSync(path.join(here, name), 'utf8').split('\n')
      .filter((l) => l.startsWith('type ') || l.startsWith('key '))
      .map((l) => l.startsWith('type ') ? { type: l.slice(5) } : { key: l.slice(4) });
}

export async function runSession(page) {
  for (const step of sessionSteps()) {
    if (step.type !== undefined) await page.keyboard.type(step.type);
    else await page.keyboard.press(KEYS[step.key] || step.key);
    await settle(page);
  }
}

// The desktop build's learned files after the same session.
export function nativeSessionFiles(runDir) {
  execFileSync(env.nativeSession, [path.join(here, 'session.txt'), env.dataDir, runDir],
               { stdio: ['ignore', 'ignore', 'inherit'] });
}

// The replies the desktop build gives in a scripted session, in order.
export function nativeSessionReplies(name, runDir) {
  const out = execFileSync(env.nativeSession, [path.join(here, name), env.dataDir, runDir,
                                               '--replies'],
                           { stdio: ['ignore', 'pipe', 'inherit'], encoding: 'latin1' });
  return out.split('\n').filter((l) => l.startsWith('reply: ')).map((l) => l.slice(7));
}

// What the page has said as text: the live region's lines, or the visible
// list's, each as "kind: text" (kind as the program names it).
export async function saidAsText(page, where = '#spoken') {
  return page.evaluate((w) => Array.from(document.querySelectorAll(w + ' p'), (p) =>
      p.className.replace('said-', '') + ': ' + p.textContent), where);
}

// The picture as the canvas holds it: 640 x 480 RGBA bytes. A canvas drawn
// larger than the picture (at a fractional scale) gives for each screen
// pixel its canvas pixel under the middle of the screen pixel.
async function pictureArea(page, x, y, w, h) {
  const data = await page.evaluate(([x, y, w, h]) => {
    const c = document.getElementById('canvas');
    const g = c.getContext('2d');
    if (c.width === 640 && c.height === 480) return Array.from(g.getImageData(x, y, w, h).data);
    const all = g.getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let sy = y; sy < y + h; ++sy) {
      const cy = Math.floor((2 * sy + 1) * c.height / 960);
      for (let sx = x; sx < x + w; ++sx) {
        const i = (cy * c.width + Math.floor((2 * sx + 1) * c.width / 1280)) * 4;
        out.push(all[i], all[i + 1], all[i + 2], all[i + 3]);
      }
    }
    return out;
  }, [x, y, w, h]);
  return Uint8Array.from(data);
}

export async function canvasPixels(page) { return pictureArea(page, 0, 0, 640, 480); }

// The colours shown for a few screen pixels [[x, y], ...], as [r, g, b].
export async function canvasPoints(page, points) {
  return page.evaluate((points) => {
    const c = document.getElementById('canvas');
    const g = c.getContext('2d');
    return points.map(([x, y]) => {
      const d = g.getImageData(Math.floor((2 * x + 1) * c.width / 1280),
                               Math.floor((2 * y + 1) * c.height / 960), 1, 1).data;
      return [d[0], d[1], d[2]];
    });
  }, points);
}

// One rectangle of the canvas, as 'r,g,b' strings row by row.
export async function canvasArea(page, x, y, w, h) {
  const d = await pictureArea(page, x, y, w, h);
  const out = [];
  for (let i = 0; i < d.length; i += 4) out.push(d[i] + ',' + d[i + 1] + ',' + d[i + 2]);
  return out.join(' ');
}

export function rgbAt(pixels, width, x, y) {
  const i = (y * width + x) * 4;
  return [pixels[i], pixels[i + 1], pixels[i + 2]];
}

// The EGA colours the program starts with, 0..255, with the three the main
// screen sets for itself.
const EGA = [[0, 0, 0], [0, 0, 42], [0, 42, 0], [0, 42, 42], [42, 0, 0], [42, 0, 42],
             [42, 21, 0], [42, 42, 42], [21, 21, 21], [21, 21, 63], [21, 63, 21],
             [21, 63, 63], [63, 21, 21], [63, 21, 63], [63, 63, 21], [63, 63, 63]];
export function colour(n, palette = EGA) {
  return palette[n].map((v) => Math.floor(v * 255 / 63));
}
export const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// Pixels of a colour in the conversation window, where replies are drawn.
export function conversationPixels(pixels, rgb) {
  let n = 0;
  for (let y = 54; y < 53 + 146; ++y)
    for (let x = 201; x < 200 + 420; ++x) n += same(rgbAt(pixels, 640, x, y), rgb) ? 1 : 0;
  return n;
}

// PNG to RGBA bytes (8 bits a sample, RGB or RGBA, not interlaced: what
// chromium's screenshots and the golden pictures are).
export function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, type = 0;
  const chunks = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const name = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      type = body[9];
    } else if (name === 'IDAT') {
      chunks.push(body);
    }
    pos += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[type];
  if (!channels) throw new Error('unsupported PNG colour type ' + type);
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const out = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride), cur = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      out.set(cur.subarray(x * channels, x * channels + 3), (y * width + x) * 4);
      out[(y * width + x) * 4 + 3] = channels === 4 ? cur[x * channels + 3] : 255;
    }
    prev.set(cur);
  }
  return { width, height, pixels: out };
}

export function keepArtifact(name, bytes) {
  mkdirSync(env.artifacts, { recursive: true });
  writeFileSync(path.join(env.artifacts, name), bytes);
  return path.join(env.artifacts, name);
}

// A file of the program's run directory as the page holds it in memory.
export async function runFile(page, name) {
  return page.evaluate((n) => {
    const fs = Module.FS;
    const found = fs.readdir('/kestrim').find((f) => f.toLowerCase() === n.toLowerCase());
    return found ? Array.from(fs.readFile('/kestrim/' + found)) : null;
  }, name);
}

// The browser's own store, read apart from the program's copy in memory:
// each stored file's name and bytes.
export async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/kestrim');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve({}); return; }
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(out); return; }
        if (c.value && c.value.contents) out[String(c.key).replace('/kestrim/', '')] = Array.from(c.value.contents);
        c.continue();
      };
      cursor.onerror = () => resolve(out);
    };
    open.onerror = () => resolve({});
  }));
}

export const messageLine = (page) => page.textContent('#message');

// What axe-core finds wrong with the page as it stands, one line a rule;
// the test puts axe-core into the page itself (its context bypasses the
// page's own rules for scripts).
export async function axeViolations(page) {
  if (!(await page.evaluate(() => !!window.axe))) {
    await page.addScriptTag({ path: path.join(env.modules, 'axe-core', 'axe.min.js') });
  }
  return page.evaluate(async () => (await axe.run(document)).violations.map((v) =>
      `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
}
