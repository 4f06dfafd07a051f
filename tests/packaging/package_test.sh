#!/usr/bin/env bash
# The program as users install it, away from the build tree:
#   1. `cmake --install` into a scratch root under another prefix;
#   2. the Debian package CPack makes from this build (what
#      `--target package` runs), its control data and its files, the menu
#      entry and AppStream record checked by their validators;
#   3. the package unpacked with `dpkg -x`, its program run: --version, a
#      batch conversion of a sample job, a script that opens the help (a
#      stand-in viewer keeps the file it is shown), the pages in browser mode;
#   4. its window under Xvfb (the window module loaded from the package's
#      private library folder): named as the menu entry says, with the icon
#      of the installed theme.
# Nothing is installed on the machine itself.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR CMAKE CPACK
set -euo pipefail
build="$(realpath "$1")" source="$(realpath "$2")" cmake="$3" cpack="$4"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps dpkg-architecture desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "needs $tool (bash scripts/setup.sh installs it)"
done
export TABRIVO_LOG=warning TABRIVO_UPDATE_URL=http://127.0.0.1:9
version="$(sed -n 's/^project(tabrivo VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
[[ -n "$version" ]] || fail "no project version in CMakeLists.txt"

# --- 1. any prefix -------------------------------------------------------------
DESTDIR="$work/any" "$cmake" --install "$build" --prefix /opt/tabrivo >/dev/null
[[ "$("$work/any/opt/tabrivo/bin/tabrivo" --version)" == "Tabrivo $version" ]] ||
  fail "the program installed under /opt/tabrivo does not run"
[[ -f "$work/any/opt/tabrivo/share/applications/tabrivo.desktop" ]] ||
  fail "the menu entry is not installed under the prefix"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
[[ -f "$work/any/opt/tabrivo/lib/$multiarch/tabrivo/tabrivo-window.so" ]] ||
  fail "the window module is not installed under the prefix"
echo "package test: cmake --install --prefix /opt/tabrivo"

# --- 2. the package --------------------------------------------------------------
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work/package"/tabrivo_"$version"_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack wrote no tabrivo_${version}_<arch>.deb"
deb="${debs[0]}"
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == tabrivo && "$(field Version)" == "$version" ]] ||
  fail "package is $(field Package) $(field Version)"
depends="$(field Depends)"
for needed in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libstdc++6 xchm; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed: $depends"
done
[[ "$(field Recommends)" == *fonts-noto-cjk* ]] || fail "Recommends lacks the CJK fonts"
echo "package test: $(basename "$deb"), Depends: $depends"

root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"
expected=(
  usr/bin/tabrivo
  "usr/lib/$multiarch/tabrivo/tabrivo-window.so"
  usr/share/applications/tabrivo.desktop
  usr/share/metainfo/com.tabrivo.desktop.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/tabrivo.svg
  usr/share/doc/tabrivo/tabrivo_help.chm
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tabrivo.png")
done
for file in "${expected[@]}"; do [[ -f "$root/$file" ]] || fail "the package lacks /$file"; done
unexpected="$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -13 <(printf '%s\n' "${expected[@]}" | sort) -)"
[[ -z "$unexpected" ]] || fail "the package holds files nobody installs on purpose: $unexpected"
# Each picture is as large as the folder it lies in says (PNG header: width, height).
python3 - "$share/icons/hicolor" <<'PY'
import pathlib, struct, sys
for png in pathlib.Path(sys.argv[1]).glob("*x*/apps/tabrivo.png"):
    width, height = struct.unpack(">II", png.read_bytes()[16:24])
    if f"{width}x{height}" != png.parent.parent.name:
        sys.exit(f"package test: {png} is {width}x{height}")
PY

desktop="$share/applications/tabrivo.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
for line in "Name=Tabrivo" "Name[zh_CN]=Tabrivo" "Exec=tabrivo" "Icon=tabrivo" \
  "Categories=Office;Finance;" "StartupWMClass=Tabrivo" "Terminal=false"; do
  grep -qxF "$line" "$desktop" || fail "the menu entry lacks $line"
done
metainfo="$share/metainfo/com.tabrivo.desktop.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the AppStream record"; }
application_id="$(sed -n 's/.*kApplicationId = "\(.*\)";/\1/p' "$source/src/app/version.h")"
grep -qF "<id>$application_id</id>" "$metainfo" || fail "the AppStream id is not $application_id"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream record lacks release $version"
echo "package test: files, menu entry and AppStream record valid"

# --- 3. the unpacked program, run from elsewhere ---------------------------------------
tabrivo="$root/usr/bin/tabrivo"
home="$work/home" tmp="$work/tmp"
mkdir -p "$home" "$tmp"
run() { (cd "$work" && env HOME="$home" TMPDIR="$tmp" "$tabrivo" "$@"); }
[[ "$(run --version)" == "Tabrivo $version" ]] || fail "the unpacked program's --version"
[[ "$(run --help)" == *"tabrivo convert"* ]] || fail "the unpacked program's --help"

mkdir -p "$work/samples/output/two-columns"
cp -r "$source/samples/jobs" "$source/samples/exports" "$work/samples/"
run convert "$work/samples/jobs/two-columns.json" >"$work/convert.log" 2>&1 ||
  { cat "$work/convert.log" >&2; fail "convert of the sample job failed"; }
[[ -s "$work/samples/output/two-columns/前端数据-1.xlsx" ]] || fail "convert wrote no import workbook"
echo "package test: convert of samples/jobs/two-columns.json"

# The help is carried inside the program: the file the viewer is shown is
# the installed help file.
cat >"$work/viewer.sh" <<VIEWER
#!/bin/sh
cp "\$1" "$work/shown.chm"
VIEWER
chmod +x "$work/viewer.sh"
printf '%s\n' '{"command":"clear_data","args":{}}' '{"command":"open_file","args":{}}' >"$work/job.jsonl"
replies="$(TABRIVO_HELP_VIEWER="$work/viewer.sh" run script "$work/job.jsonl")"
[[ "$replies" == *'"command":"open_file","reply":null'* ]] || fail "open_file in a script: $replies"
cmp -s "$work/shown.chm" "$root/usr/share/doc/tabrivo/tabrivo_help.chm" ||
  fail "the help the program shows is not the installed help file"
echo "package test: script, open_file shows the installed help file"

# Browser mode serves the pages from inside the program.
run serve --no-browser >"$work/serve.log" 2>&1 &
pids+=($!)
address=""
for _ in $(seq 1 100); do
  address="$(sed -n 's/^Tabrivo: //p' "$work/serve.log")"
  [[ -n "$address" ]] && break
  sleep 0.1
done
[[ "$address" == http://127.0.0.1:* ]] || { cat "$work/serve.log" >&2; fail "browser mode printed no address"; }
python3 - "$address" <<'PY' || fail "browser mode did not serve the pages"
import http.cookiejar, sys, urllib.request
from urllib.parse import urljoin
# The start address sets the session cookie; its page then sends the browser
# on to the pages themselves.
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
opener.open(sys.argv[1], timeout=10).read()
page = opener.open(urljoin(sys.argv[1], "/"), timeout=10).read().decode()
sys.exit(0 if '<title>Tabrivo</title>' in page and 'id="app"' in page else 1)
PY
kill "${pids[-1]}"
echo "package test: browser mode serves the pages"

# --- 4. the window ---------------------------------------------------------------------
if ! command -v xvfb-run >/dev/null; then
  echo "package test: no xvfb-run, the window is not checked"
  exit 0
fi
# The installed share folder first, as a package puts it in /usr/share.
XDG_DATA_DIRS="$share:/usr/share" TABRIVO_LOG=info xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c '
    "$1" >"$2/window.log" 2>&1 &
    window=""
    for _ in $(seq 1 100); do
      window="$(xwininfo -name Tabrivo 2>/dev/null | sed -n "s/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p")"
      [[ -n "$window" ]] && break
      sleep 0.3
    done
    [[ -n "$window" ]] && xprop -id "$window" WM_CLASS _NET_WM_ICON >"$2/xprop.txt" 2>&1
    kill $! 2>/dev/null
    true
  ' window "$tabrivo" "$work"
[[ -s "$work/xprop.txt" ]] || { cat "$work/window.log" >&2; fail "the installed program opened no window"; }
grep -qF 'WM_CLASS(STRING) = "tabrivo", "Tabrivo"' "$work/xprop.txt" ||
  fail "the window's class is not the menu entry's: $(grep WM_CLASS "$work/xprop.txt")"
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$work/xprop.txt" || fail "the window has no icon"
grep -qF 'window icon: tabrivo of the icon theme' "$work/window.log" ||
  fail "the window did not take the installed theme's icon: $(cat "$work/window.log")"
echo "package test: the window is tabrivo/Tabrivo with the installed theme's icon"
