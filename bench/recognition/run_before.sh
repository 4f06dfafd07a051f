#!/usr/bin/env bash
# The "before" figures of the recognition benchmark: the pages' earlier
# header recognition, taken from the repository's history (the pages no
# longer carry it), run by vite-node from web/node_modules on layouts.json.
#
# Usage: bench/recognition/run_before.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# The last commit before recognition moved to the back end.
commit=b3bfee8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git -C "$root" archive "$commit" web/src/domain web/src/bridge | tar -x -C "$work"
cp "$root/bench/recognition/before_rules.ts" "$work/web/src/"
cd "$root/web"
node_modules/.bin/vite-node --root "$work/web" "$work/web/src/before_rules.ts" "$root/bench/recognition/layouts.json"
