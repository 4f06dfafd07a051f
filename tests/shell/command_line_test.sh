#!/usr/bin/env bash
# The program's command line: what each wrong use answers (usage and status
# 2, nothing started) and what --version prints. None of these may open a
# window or a server, so the test runs without a display.
# Usage: command_line_test.sh TABRIVO
set -uo pipefail
tabrivo="$1"
unset DISPLAY WAYLAND_DISPLAY
failures=0

# arguments | expected status | text expected on stdout or stderr
cases=(
  "--version|0|Tabrivo "
  "--bogus|2|usage: tabrivo"
  "--automation extra|2|usage: tabrivo"
  "extra|2|usage: tabrivo"
  "serve --port 0|2|not a port number: 0"
  "serve --port 70000|2|not a port number: 70000"
  "serve --verbose|2|usage: tabrivo"
  "convert|2|usage: tabrivo"
  "convert a.json b.json|2|usage: tabrivo"
  "script a b|2|usage: tabrivo"
  "script /nonexistent/commands.jsonl|2|cannot open /nonexistent/commands.jsonl"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments expected_status expected_text <<<"$case"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  output="$(timeout 10 "$tabrivo" $arguments 2>&1)"
  status=$?
  if [[ "$status" != "$expected_status" || "$output" != *"$expected_text"* ]]; then
    echo "FAIL tabrivo $arguments: status $status (expected $expected_status), output: $output"
    failures=$((failures + 1))
  else
    echo "ok   tabrivo $arguments"
  fi
done
# Without a display the window cannot open: a message, not a crash.
output="$(timeout 10 "$tabrivo" --automation 2>&1)"
status=$?
if [[ "$status" != 1 || "$output" != *"cannot create the window"* ]]; then
  echo "FAIL tabrivo --automation without a display: status $status, output: $output"
  failures=$((failures + 1))
else
  echo "ok   tabrivo --automation without a display"
fi
exit $((failures > 0))
