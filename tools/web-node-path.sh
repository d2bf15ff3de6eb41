#!/usr/bin/env bash
# Prints the folder of Debian's node modules (where node-acorn put acorn),
# which Debian's emcc needs on NODE_PATH for its JavaScript optimiser.
set -euo pipefail
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)
if [ -z "$acorn" ]; then
  echo "kestrim: acorn not found: install the Debian package node-acorn" >&2
  exit 1
fi
dirname "$(dirname "$acorn")"
