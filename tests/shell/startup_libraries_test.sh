#!/usr/bin/env bash
# Only the window loads GTK and WebKitGTK: the program itself links none of
# their libraries, the window module links them, and no command-line mode
# loads them at run time (the dynamic loader's own record, LD_DEBUG=files,
# which also sees libraries opened with dlopen). A program that cannot find
# its window module says so and which places it looked.
# Usage: startup_libraries_test.sh TABRIVO WINDOW_MODULE SOURCE_DIR
set -uo pipefail
tabrivo="$(realpath "$1")" module="$2" source="$3"
work="$(mktemp -d)"
server=""
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export TABRIVO_LOG=warning TABRIVO_UPDATE_URL=http://127.0.0.1:9 HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# The window's toolkit and what only it needs.
window_libraries='lib(gtk-3|gdk-3|gdk_pixbuf|webkit2gtk|javascriptcoregtk|soup-3|atk-1|atk-bridge|cairo|pango|harfbuzz|epoxy|wayland-|X11|xkbcommon)'

# --- 1. what the files link ---------------------------------------------------
needed() { readelf --dynamic "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
if needed "$tabrivo" | grep -E "$window_libraries"; then
  fail "the program links the window's libraries"
fi
if ldd "$tabrivo" | grep -E "$window_libraries"; then
  fail "the program's libraries bring in the window's libraries"
fi
for library in libgtk-3 libwebkit2gtk-4.1; do
  needed "$module" | grep -q "^$library" || fail "the window module does not link $library"
done
# The module reaches nothing of the program: it exports one entry.
# (Beside the linker's own section markers.)
exports="$(nm -D --defined-only "$module" |
  awk '$2 ~ /^[TDBRVW]$/ && $3 !~ /^(__bss_start|_edata|_end|_init|_fini)$/ {print $3}')"
[[ "$exports" == tabrivo_window_module ]] || fail "the window module exports: $exports"
echo "ok   linked libraries"

# --- 2. what each command-line mode loads ---------------------------------------
mkdir -p "$work/samples/output" "$work/out"
cp -r "$source/samples/jobs" "$source/samples/exports" "$work/samples/"
printf '%s\n' '{"command":"clear_data","args":{}}' >"$work/commands.jsonl"

# name | arguments | expected status
cases=(
  "version|--version|0"
  "help|--help|0"
  "script|script $work/commands.jsonl|0"
  "convert|convert $work/samples/jobs/two-columns.json --output $work/out/前端数据.xlsx --overwrite|0"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name arguments expected_status <<<"$case"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld.$name" timeout 60 "$tabrivo" $arguments \
    >"$work/$name.out" 2>&1
  status=$?
  if [[ "$status" != "$expected_status" ]]; then
    fail "tabrivo $arguments: status $status: $(cat "$work/$name.out")"
    continue
  fi
  # The record is there (the C library is in every one) ...
  grep -qs 'file=libc\.so\.6' "$work/ld.$name".* ||
    { fail "tabrivo $arguments: no loader record"; continue; }
  # ... and names none of the window's libraries.
  if loaded="$(grep -hoE "file=[^ ]*$window_libraries[^ ]*" "$work/ld.$name".* | sort -u)"; then
    fail "tabrivo $arguments loads $(echo "$loaded" | tr '\n' ' ')"
  else
    echo "ok   tabrivo $arguments"
  fi
done

# The browser mode, running until it has served its address.
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld.serving" "$tabrivo" serve --no-browser \
  >"$work/serving.out" 2>&1 &
server=$!
for _ in $(seq 1 100); do
  grep -q '^Tabrivo: http://127.0.0.1:' "$work/serving.out" && break
  sleep 0.1
done
if ! grep -q '^Tabrivo: http://127.0.0.1:' "$work/serving.out"; then
  fail "tabrivo serve printed no address: $(cat "$work/serving.out")"
elif loaded="$(grep -hoE "file=[^ ]*$window_libraries[^ ]*" "$work/ld.serving".* | sort -u)"; then
  fail "tabrivo serve loads $(echo "$loaded" | tr '\n' ' ')"
else
  echo "ok   tabrivo serve --no-browser"
fi
kill "$server" 2>/dev/null
server=""

# --- 3. the window without its module ---------------------------------------------
mkdir -p "$work/bin"
cp "$tabrivo" "$work/bin/tabrivo"
output="$(timeout 10 "$work/bin/tabrivo" 2>&1)"
status=$?
if [[ "$status" != 1 || "$output" != *"$work/bin/tabrivo-window.so"* ||
  "$output" != *"tabrivo serve"* ]]; then
  fail "the window without its module: status $status, output: $output"
else
  echo "ok   the window without its module"
fi

((failures == 0)) || { echo "$failures failed"; exit 1; }
