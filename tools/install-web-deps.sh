#!/usr/bin/env bash
# Installs what building the page needs: Debian's emscripten (with
# node-acorn for its JavaScript optimiser) and the zip library. Quiet when
# everything is already there. With --test also what its tests need: node
# and npm, chromium, and the browser driver from npm into the given folder of
# the build.
set -euo pipefail
"$(dirname "$0")/install-deps.sh" web

if [ "${1:-}" = "--test" ]; then
  "$(dirname "$0")/install-deps.sh" web-test
  dir="$2"
  here="$(cd "$(dirname "$0")/.." && pwd)"
  mkdir -p "$dir"
  # The versions are those of the lock file; an unchanged lock needs no second install.
  if ! cmp -s "$here/tests/web/package-lock.json" "$dir/package-lock.json" ||
     [ ! -d "$dir/node_modules/playwright-core" ]; then
    cp "$here/tests/web/package.json" "$here/tests/web/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
fi
