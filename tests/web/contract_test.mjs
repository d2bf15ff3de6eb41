// The contract between the program and the page, read from both sides: the
// page serves every call the program makes of Module.page and nothing more,
// and calls every function the program exports for it, through the
// contract alone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';
import { PAGE_CALLS } from '../../src/platform/backend/web/contract.js';

const source = (name) => readFileSync(path.join(h.pageSources, name), 'utf8');
const all = (text, re) => [...new Set(Array.from(text.matchAll(re), (m) => m[1]))].sort();

// What the program calls of the page, and what it exports to it.
const backend = source('web_backend.cpp');
const called = all(backend + source('web_library.js'), /Module\.page\.(\w+)/g);
const exported = all(backend, /EMSCRIPTEN_KEEPALIVE[^(]*?\b(\w+)\(/g);

test("the contract names what the program calls of the page, and the page calls every " +
     "export of the program's, in the contract only", () => {
  assert.deepEqual([...PAGE_CALLS].sort(), called);
  const contract = source('contract.js');
  for (const name of exported) assert.ok(contract.includes('_' + name + '('), `${name} called`);
  for (const name of h.pageModules().filter((n) => n !== 'contract.js')) {
    assert.doesNotMatch(source(name), /\bModule\b|_kestrim_/, `${name} goes through the contract`);
  }
});

let server, browser;
before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

test('the running page serves each call of the program and nothing else', async () => {
  const context = await browser.newContext();
  const page = await h.openPage(context, server.url);
  const served = await page.evaluate(() => Object.keys(Module.page).map((k) =>
      [k, typeof Module.page[k]]).sort());
  assert.deepEqual(served, called.map((k) => [k, 'function']));
  await context.close();
});
