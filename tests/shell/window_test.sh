#!/usr/bin/env bash
# The desktop window under Xvfb:
#   1. the product window: title, inner size, centred position, window class
#      and icon, a screenshot;
#   2. the probe window: the bridge checks of window_probe/index.html, then
#      the page closes the window and the process must end.
#   The product window is then driven through the start page to Home with
#   xdotool clicks at the controls' places (the layout of an 800x650 window).
# Usage: window_test.sh TABRIVO WINDOW_PROBE OUTPUT_DIR
set -euo pipefail

if [[ -z "${TABRIVO_IN_XVFB:-}" ]]; then
  export TABRIVO_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

tabrivo="$1" probe="$2" out="$3"
mkdir -p "$out"
export TABRIVO_LOG=warning
# The start page's update check stays on this machine (port 9 refuses at once).
export TABRIVO_UPDATE_URL=http://127.0.0.1:9
fail() { echo "window test: $*" >&2; exit 1; }

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# --- 1. the product window --------------------------------------------------
"$tabrivo" >"$out/tabrivo.log" 2>&1 &
pids+=($!)
# Up to a minute: on a machine busy with builds the window once took over 30 s to map.
for _ in $(seq 1 200); do
  xwininfo -name Tabrivo >"$out/xwininfo.txt" 2>/dev/null &&
    grep -q 'Map State: IsViewable' "$out/xwininfo.txt" && break
  sleep 0.3
done
grep -q 'Map State: IsViewable' "$out/xwininfo.txt" || fail "no viewable window titled Tabrivo"
field() { awk -F: -v key="$1" '$1 ~ key {gsub(/ /, "", $2); print $2}' "$out/xwininfo.txt"; }
[[ "$(field Width)" == 800 && "$(field Height)" == 650 ]] ||
  fail "window is $(field Width)x$(field Height), expected 800x650"
# No window manager runs under Xvfb, so the position is GTK's own centring.
[[ "$(field 'Absolute upper-left X')" == 240 && "$(field 'Absolute upper-left Y')" == 187 ]] ||
  fail "window is not centred on the 1280x1024 screen"

# A dock matches the window to the menu entry by its class and shows its
# icon (here the pictures the program carries: no theme has its icon).
window_id="$(sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' "$out/xwininfo.txt")"
xprop -id "$window_id" WM_CLASS _NET_WM_ICON >"$out/xprop.txt"
grep -qF 'WM_CLASS(STRING) = "tabrivo", "Tabrivo"' "$out/xprop.txt" ||
  fail "window class is not tabrivo/Tabrivo: $(grep WM_CLASS "$out/xprop.txt")"
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$out/xprop.txt" || fail "the window has no icon"

# The page has rendered once the screen shows more than the blank window.
colours=0
for _ in $(seq 1 60); do
  /usr/bin/import -window root "$out/window.png"
  colours="$(/usr/bin/convert "$out/window.png" -format %k info:)"
  ((colours > 8)) && break
  sleep 0.5
done
((colours > 8)) || fail "screenshot shows only $colours colours: nothing rendered"
echo "window test: product window 800x650 centred, screenshot $out/window.png"

# Through the start page: once the update check has ended (refused, then its
# 3-second pause), tick "同意声明" and press "确定"; Home shows its blue "确认".
pixel() { /usr/bin/convert "$out/$1" -crop "1x1+$((240 + $2))+$((187 + $3))" -format '%[hex:p{0,0}]' info:; }
click_at() { xdotool mousemove $((240 + $1)) $((187 + $2)) click 1; }
sleep 5
click_at 46 585
sleep 0.5
click_at 730 585
home=""
for _ in $(seq 1 40); do
  /usr/bin/import -window root "$out/window-home.png"
  home="$(pixel window-home.png 650 198)"
  [[ "$home" == 409EFF ]] && break
  sleep 0.25
done
[[ "$home" == 409EFF ]] || fail "the start page did not lead to Home (pixel $home), see $out/window-home.png"
kill "${pids[0]}"
echo "window test: start page to Home in the window, screenshot $out/window-home.png"

# --- 2. the bridge inside the window ----------------------------------------
"$probe" >"$out/probe.log" 2>"$out/probe.err" &
probe_pid=$!
pids+=("$probe_pid")
for _ in $(seq 1 200); do
  grep -q '^PROBE ' "$out/probe.log" && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.3
done
report="$(grep '^PROBE ' "$out/probe.log" | head -1 | cut -c7-)"
[[ -n "$report" ]] || { cat "$out/probe.err" >&2; fail "the probe page sent no report"; }
python3 - "$report" <<'PY'
import json, sys
report = json.loads(sys.argv[1])
failed = [c for c in report["checks"] if not c["ok"]]
for c in report["checks"]:
    print(("ok   " if c["ok"] else "FAIL ") + c["name"] + ("" if c["ok"] else ": " + c["detail"]))
assert report["title"] == "Tabrivo", report["title"]
assert len(report["checks"]) >= 8, "checks missing"
print(f'{len(report["checks"]) - len(failed)} passed, {len(failed)} failed')
sys.exit(1 if failed else 0)
PY

# The page closed the window: the process must end by itself, successfully.
for _ in $(seq 1 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$probe_pid" 2>/dev/null; then fail "closing the window did not end the program"; fi
wait "$probe_pid" || fail "the program ended with status $? after closing"
echo "window test: closing the window ended the program"
