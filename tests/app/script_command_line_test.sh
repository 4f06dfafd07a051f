#!/usr/bin/env bash
# `tabrivo script` as a user starts it: from a file, from standard input,
# and with a file that does not exist.
set -euo pipefail
tabrivo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%s\n' '{"command":"clear_data","args":{}}' > "$work/job.jsonl"
expected='{"command":"clear_data","reply":null}'

[[ "$("$tabrivo" script "$work/job.jsonl")" == "$expected" ]] || { echo "file input failed"; exit 1; }
[[ "$("$tabrivo" script - < "$work/job.jsonl")" == "$expected" ]] || { echo "'-' input failed"; exit 1; }
[[ "$("$tabrivo" script < "$work/job.jsonl")" == "$expected" ]] || { echo "stdin input failed"; exit 1; }

set +e
"$tabrivo" script "$work/missing.jsonl" 2> "$work/err"
status=$?
set -e
[[ $status == 2 ]] || { echo "missing file: status $status, want 2"; exit 1; }
grep -q "cannot open" "$work/err" || { echo "missing file: no message"; exit 1; }
echo "script command line: ok"
