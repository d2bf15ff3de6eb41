// The page as an installed app: its manifest and icons, the worker that
// keeps the page's files so KESTRIM starts again with the network gone, and
// a new build's files taking the place of the old ones on the next visit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, appendFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import * as h from './harness.mjs';

let browser, scratch;
const servers = [];
// A server of the test's own, closed at the end even when the test fails.
async function serve(dir) {
  const server = await h.serve(dir);
  servers.push(server);
  return server;
}

before(async () => ({ browser, scratch } = await h.openTests({ scratch: 'kestrim-web-offline-',
                                                               serve: false })));
after(async () => {
  await h.closeTests({ browser });
  for (const server of servers) await server.close();
  await h.closeTests({ scratch });
});

// The version and the list of files the build wrote into a page's worker.
function worker(dir) {
  const text = readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return { version: text.match(/^const VERSION = '([0-9a-f]+)';$/m)[1],
           files: JSON.parse(text.match(/^const FILES = (\[.*\]);$/m)[1].replaceAll("'", '"')) };
}

// The build's step that writes the worker, run again on a copy of the page.
function stamp(dir, files) {
  execFileSync(process.env.KESTRIM_CMAKE, [`-DDIR=${dir}`, `-DFILES=${files.join(',')}`,
    `-DTEMPLATE=${process.env.KESTRIM_WEB_WORKER}`, `-DOUT=${path.join(dir, 'sw.js')}`,
    '-P', process.env.KESTRIM_WEB_STAMP], { stdio: ['ignore', 'ignore', 'inherit'] });
  return worker(dir).version;
}

const controlled = (page) => h.waitFor('a worker to control the page', () =>
    page.evaluate(() => !!navigator.serviceWorker.controller), 60000);
const stores = (page) => page.evaluate(() => caches.keys());

// The main screen as the program draws it, where it is the same on every
// run: the chip's picture and the buttons below it.
async function mainScreenDrawn(page) {
  await h.waitFor('the first picture', () => h.pictured(page));
  await page.keyboard.type('1');
  await h.settle(page);
  const want = h.decodePng(readFileSync(path.join(h.env.goldenDir, 'main_screen.png')));
  const got = await h.canvasPixels(page);
  let wrong = 0;
  for (let y = 40; y < 440; ++y)
    for (let x = 0; x < 190; ++x)
      wrong += h.same(h.rgbAt(got, 640, x, y), h.rgbAt(want.pixels, 640, x, y)) ? 0 : 1;
  assert.equal(wrong, 0, 'pixels of the main screen differ from the golden picture');
}

// Every pixel of the small picture as a block of factor x factor in the big one.
function enlarged(small, big, factor) {
  assert.equal(big.width, small.width * factor);
  for (let y = 0; y < big.height; ++y)
    for (let x = 0; x < big.width; ++x) {
      const a = h.rgbAt(big.pixels, big.width, x, y);
      const b = h.rgbAt(small.pixels, small.width, Math.floor(x / factor), Math.floor(y / factor));
      if (!h.same(a, b)) return `${x},${y}: ${a} where ${b} was enlarged`;
    }
  return null;
}

test('the manifest makes the page an app, with icons of the picture at 192 and 512', async () => {
  const server = await serve();
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  const cdp = await context.newCDPSession(page);
  const seen = await cdp.send('Page.getAppManifest');
  assert.deepEqual(seen.errors, [], 'the browser finds no fault in the manifest');
  const manifest = JSON.parse(seen.data);
  assert.equal(manifest.name, 'KESTRIM');
  assert.equal(manifest.short_name, 'KESTRIM');
  assert.equal(manifest.display, 'standalone');
  for (const c of [manifest.theme_color, manifest.background_color]) assert.match(c, /^#[0-9a-f]{6}$/);

  // The icons are KESTRIM's own at whole factors: the 64 one three times,
  // the 128 one four times, no colour mixed in.
  const own = (size) => h.decodePng(readFileSync(
      path.join(process.env.KESTRIM_ICON_DIR, `${size}x${size}`, 'kestrim.png')));
  const from = { 192: [own(64), 3], 512: [own(128), 4] };
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
  for (const icon of manifest.icons) {
    const response = await fetch(new URL(icon.src, server.url));
    assert.equal(response.status, 200, icon.src);
    const png = h.decodePng(Buffer.from(await response.arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    const [small, factor] = from[png.width];
    assert.equal(enlarged(small, png, factor), null, icon.src);
  }

  // With its worker in place the browser can install the page.
  await controlled(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
  await context.close();
  await server.close();
});

test('after one visit KESTRIM starts again with the network gone', async () => {
  const server = await serve();
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url + '?speech=0');
  await controlled(page);
  assert.deepEqual(await stores(page), ['kestrim-page-' + worker(h.env.webDir).version]);
  await context.setOffline(true);
  await server.close();
  await page.reload();
  await mainScreenDrawn(page);
  await context.close();
});

test('a store of the page cleared under the worker fills again as the page is used, and ' +
     'KESTRIM starts offline once more', async () => {
  const server = await serve();
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  await controlled(page);
  const [name] = await stores(page);
  await page.evaluate((n) => caches.delete(n), name);
  await page.reload();
  await h.waitFor('the page started again', () => h.pictured(page));
  // What the start fetched is kept again.
  const kept = (n) => page.evaluate(async (cache) =>
      (await (await caches.open(cache)).keys()).map((r) => new URL(r.url).pathname), n);
  await h.waitFor('the start\'s files in the store again', async () => {
    const paths = await kept(name);
    return ['/index.html', '/main.js', '/kestrim.js', '/kestrim.wasm', '/kestrim.data']
      .every((p) => paths.includes(p));
  });
  await context.setOffline(true);
  await server.close();
  await page.reload();
  await mainScreenDrawn(page);
  await context.close();
});

test('a worker whose install fails leaves no store behind', async () => {
  // One of the files the worker keeps is gone from the server.
  const dir = mkdtempSync(path.join(scratch, 'page-'));
  cpSync(h.env.webDir, dir, { recursive: true });
  rmSync(path.join(dir, 'icon-512.png'));
  const server = await serve(dir);
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.workerStates = [];
    const register = ServiceWorkerContainer.prototype.register;
    ServiceWorkerContainer.prototype.register = async function (...args) {
      const registration = await register.apply(this, args);
      const worker = registration.installing;
      if (worker) worker.addEventListener('statechange', () => window.workerStates.push(worker.state));
      return registration;
    };
  });
  const page = await h.openPage(context, server.url);
  await h.waitFor('the install to fail', () => page.evaluate(() =>
      window.workerStates.includes('redundant')), 60000);
  assert.deepEqual(await stores(page), []);
  await context.close();
});

test("the worker's version is the build's digest of the page's files", () => {
  const dir = mkdtempSync(path.join(scratch, 'page-'));
  cpSync(h.env.webDir, dir, { recursive: true });
  const built = worker(h.env.webDir);
  for (const needed of ['index.html', 'kestrim.js', 'kestrim.wasm', 'kestrim.data', ...h.pageModules(),
                        'jszip.min.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'])
    assert.ok(built.files.includes(needed), `${needed} kept by the worker`);
  assert.equal(stamp(dir, built.files), built.version, 'the same files, the same version');
  for (const name of ['kestrim.wasm', 'index.html']) {
    const before = worker(dir).version;
    appendFileSync(path.join(dir, name), ' ');
    assert.notEqual(stamp(dir, built.files), before, `${name} changed, the version changes`);
  }
});

test('a new build replaces the stored files on the next visit, and runs offline', async () => {
  const dir = mkdtempSync(path.join(scratch, 'page-'));
  cpSync(h.env.webDir, dir, { recursive: true });
  const { version: first, files } = worker(dir);
  const server = await serve(dir);
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  await controlled(page);
  assert.deepEqual(await stores(page), ['kestrim-page-' + first]);

  // The next build: the page's main module marks itself.
  appendFileSync(path.join(dir, 'main.js'), '\nwindow.kestrimBuild = "next";\n');
  const next = stamp(dir, files);
  assert.notEqual(next, first);
  // A store of the site that is not the page's own is left alone.
  await page.evaluate(() => caches.open('notes-of-the-site'));
  await page.reload();
  await h.waitFor('the next build to be stored instead of the first', async () =>
      JSON.stringify((await stores(page)).sort()) ===
      JSON.stringify(['kestrim-page-' + next, 'notes-of-the-site']), 60000);

  await context.setOffline(true);
  await server.close();
  await page.reload();
  await mainScreenDrawn(page);
  assert.equal(await page.evaluate(() => window.kestrimBuild), 'next');
  await context.close();
});

test('without a worker the page runs as before', async () => {
  // The worker's file gone from the server (registering fails), and a
  // browser that has no workers at all.
  const dir = mkdtempSync(path.join(scratch, 'page-'));
  cpSync(h.env.webDir, dir, { recursive: true });
  rmSync(path.join(dir, 'sw.js'));
  const cases = [
    ['no worker on the server', dir, null],
    ['no workers in the browser', h.env.webDir, () => {
      delete Navigator.prototype.serviceWorker;
    }],
  ];
  for (const [what, served, init] of cases) {
    const server = await serve(served);
    const context = await browser.newContext();
    if (init) await context.addInitScript(init);
    const errors = [];
    const page = await h.openPage(context, server.url, errors);
    await mainScreenDrawn(page);
    assert.equal(await page.evaluate(() => !!(navigator.serviceWorker &&
                                              navigator.serviceWorker.controller)), false, what);
    assert.deepEqual(errors.filter((e) => !e.includes('404')), [], what);
    await context.close();
  }
});
