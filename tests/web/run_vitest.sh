#!/usr/bin/env bash
# Runs the front end's Vitest suite. Usage: run_vitest.sh WEB_DIR
set -euo pipefail
web="$1"
if [[ ! -x "$web/node_modules/.bin/vitest" ]]; then
  echo "the web tests need the npm packages: scripts/setup.sh (or npm ci --prefix web)" >&2
  exit 1
fi
cd "$web"
exec node_modules/.bin/vitest run
