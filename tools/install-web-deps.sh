#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten
# (with node-acorn for its JavaScript optimiser), node and npm, and chromium.
# Quiet when everything is already there. With --test also the browser
# driver from npm into the given folder of the build.
set -euo pipefail
"$(dirname "$0")/install-deps.sh" web

if [ "${1:-}" = "--test" ]; then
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
