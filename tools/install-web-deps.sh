#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten
# (with node-acorn for its JavaScript optimiser), node and npm, and chromium.
# Quiet when everything is already there. With --test also the browser
# driver from npm into the given folder of the build.
set -euo pipefail
packages=(emscripten node-acorn chromium python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node and npm may come from elsewhere than Debian; any on PATH will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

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
