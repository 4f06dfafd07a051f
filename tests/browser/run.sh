#!/usr/bin/env bash
# Runs the browser tests (node's test runner + playwright-core driving the
# Debian chromium). Needs `npm ci --prefix tests/browser` first; without it
# the tests are skipped (exit 77), except under CI where that is a failure.
# Usage: run.sh PROBE_SERVER TABRIVO OUTPUT_DIR [TEST_FILE...]
#   Without test files, every *.test.mjs of this folder (not of window/,
#   whose tests need an X display: run them under xvfb-run by name).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ ! -d "$here/node_modules/playwright-core" ]]; then
  echo "browser tests need: npm ci --prefix tests/browser" >&2
  [[ "${CI:-}" == true ]] && exit 1
  exit 77
fi
mkdir -p "$3"
TABRIVO_PROBE_SERVER="$(realpath "$1")" TABRIVO_BINARY="$(realpath "$2")" TABRIVO_TEST_OUTPUT="$(realpath "$3")"
export TABRIVO_PROBE_SERVER TABRIVO_BINARY TABRIVO_TEST_OUTPUT TABRIVO_LOG=warning
shift 3
tests=()
for test in "$@"; do tests+=("$(realpath "$test")"); done
((${#tests[@]} > 0)) || tests=("$here"/*.test.mjs)
cd "$here"
exec node --test --test-concurrency=1 "${tests[@]}"
