// The lint of the page's scripts: each of its modules, the plain script a
// page opened from disk runs, the program's library script, and the
// worker's template with its build-time blanks filled as the build fills
// them. A module reaches another only by import: none reads the program's
// Module but the contract, and none puts anything on window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const LIBRARY = 'web_library.js';

function config(globals, js) {
  const pageRules = {
    'no-var': 'error',
    'prefer-const': 'error',
    eqeqeq: ['error', 'smart'],
    'no-implicit-globals': 'error',
    'no-shadow': 'error',
    'no-unused-vars': ['error', { caughtErrors: 'none' }],
    'no-restricted-syntax': ['error',
      { selector: "AssignmentExpression > MemberExpression.left[object.name=/^(window|globalThis|self)$/]",
        message: 'the page\'s modules share nothing through globals: export and import it' }],
  };
  return [
    js.configs.recommended,
    { files: ['**/*.js'],
      languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.browser } },
      rules: pageRules },
    // The one module that makes the program's Module.
    { files: ['contract.js'], rules: { 'no-restricted-syntax': 'off' } },
    { files: ['from_disk.js'], languageOptions: { sourceType: 'script' } },
    { files: ['sw.js'],
      languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } } },
    // Linked into the program's script, where these are the toolchain's.
    { files: [LIBRARY],
      languageOptions: { sourceType: 'script',
                         globals: { mergeInto: 'readonly', LibraryManager: 'readonly',
                                    SYSCALLS: 'readonly', Module: 'readonly' } },
      rules: { 'no-var': 'off', 'prefer-const': 'off' } },
  ];
}

test("the page's scripts and its worker pass the lint", async () => {
  assert.ok(h.env.modules, 'KESTRIM_WEB_MODULES names the browser tests\' modules');
  const require = createRequire(path.join(h.env.modules, 'x.js'));
  const { ESLint } = require('eslint');
  const eslint = new ESLint({ cwd: h.pageSources, overrideConfigFile: true,
                              overrideConfig: config(require('globals'), require('@eslint/js')) });
  const results = await eslint.lintFiles([...h.pageModules(), LIBRARY]);
  const worker = readFileSync(path.join(h.pageSources, 'sw.js.in'), 'utf8')
      .replace('@KESTRIM_WEB_VERSION@', '0123456789abcdef0123')
      .replace('@KESTRIM_WEB_FILES@', "['index.html', 'main.js']");
  results.push(...await eslint.lintText(worker, { filePath: path.join(h.pageSources, 'sw.js') }));
  const linted = results.map((r) => path.basename(r.filePath)).sort();
  assert.ok(linted.includes('main.js') && linted.includes('sw.js'), linted.join(', '));
  const found = results.flatMap((r) => r.messages.map((m) =>
      `${path.basename(r.filePath)}:${m.line}:${m.column} ${m.message} (${m.ruleId})`));
  assert.deepEqual(found, []);
});
