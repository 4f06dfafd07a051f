#!/usr/bin/env bash
# The program's command line: what each wrong use answers (usage and status
# 2, nothing started), what --version prints and what --help lists. None of these may open a
# window or a server, so the test runs without a display.
# Usage: command_line_test.sh TABRIVO
set -uo pipefail
tabrivo="$1"
unset DISPLAY WAYLAND_DISPLAY
failures=0

# arguments | expected status | text expected on stdout or stderr
cases=(
  "--version|0|Tabrivo "
  "--help|0|用法 usage:"
  "-h|0|用法 usage:"
  "--bogus|2|用法 usage:"
  "--automation extra|2|用法 usage:"
  "extra|2|用法 usage:"
  "serve --port 0|2|not a port number: 0"
  "serve --port 70000|2|not a port number: 70000"
  "serve --verbose|2|用法 usage:"
  "convert|2|用法 usage:"
  "convert a.json b.json|2|用法 usage:"
  "script a b|2|用法 usage:"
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
# --help names every user-facing command and option, in Chinese and English.
help="$("$tabrivo" --help 2>&1)"
for expected in "tabrivo serve" "--port N" "--no-browser" "tabrivo convert JOB.json" \
  "--output PATH" "tabrivo script [FILE]" "--version" "打开程序窗口" "open the window"; do
  if [[ "$help" != *"$expected"* ]]; then
    echo "FAIL tabrivo --help does not mention $expected"
    failures=$((failures + 1))
  fi
done
[[ "$help" == *"--automation"* ]] && { echo "FAIL tabrivo --help lists the test-only --automation"; failures=$((failures + 1)); }
echo "ok   tabrivo --help lists the commands and options"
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
