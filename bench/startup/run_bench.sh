#!/bin/sh
# Start-up benchmark: `tabrivo --version` and a small `tabrivo convert`
# (samples/jobs/two-columns.json, four small exports) of two programs side by
# side in one hyperfine run each (medians), then each program's shared
# libraries (ldd) and peak memory (/usr/bin/time -v) for the same two runs.
# A program is a binary or a Debian package (.deb, unpacked into a scratch
# folder and run from there, as installed).
#
#   bench/startup/run_bench.sh BEFORE AFTER      (RUNS=30 by default)
#
# e.g. bench/startup/run_bench.sh /tmp/before/tabrivo_0.1.9_amd64.deb \
#        build/release/tabrivo_0.1.9_amd64.deb
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# = 2 ] || { echo "usage: $0 BEFORE AFTER (binary or .deb)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TABRIVO_LOG=warning TABRIVO_UPDATE_URL=http://127.0.0.1:9 HOME="$work/home"
mkdir -p "$HOME"

# The program to run for BEFORE/AFTER: the binary, or the unpacked package's.
program() {
  case "$1" in
    *.deb)
      dpkg -x "$1" "$work/$2"
      echo "$work/$2/usr/bin/tabrivo" ;;
    *) realpath "$1" ;;
  esac
}
before=$(program "$1" before)
after=$(program "$2" after)

mkdir -p "$work/samples" "$work/out-before" "$work/out-after"
cp -r "$root/samples/jobs" "$root/samples/exports" "$work/samples/"
job="$work/samples/jobs/two-columns.json"

hyperfine --style basic --warmup 3 --runs "${RUNS:-30}" --export-json "$work/version.json" \
  -n "before --version" "$before --version" \
  -n "after --version" "$after --version" >/dev/null
hyperfine --style basic --warmup 2 --runs "${RUNS:-30}" --export-json "$work/convert.json" \
  -n "before convert" "$before convert $job --output $work/out-before/前端数据.xlsx --overwrite" \
  -n "after convert" "$after convert $job --output $work/out-after/前端数据.xlsx --overwrite" >/dev/null

median_ms() {
  jq -r --arg name "$2" '.results[] | select(.command == $name) | .median * 1000 | . * 10 | round / 10' "$1"
}
peak_mib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p' |
    awk '{printf "%.1f", $1 / 1024}'
}
libraries() { ldd "$1" | wc -l; }

printf '%-8s %14s %14s %12s %16s %16s\n' program "--version ms" "convert ms" "libraries" \
  "--version MiB" "convert MiB"
for side in before after; do
  eval "binary=\$$side"
  printf '%-8s %14s %14s %12s %16s %16s\n' "$side" \
    "$(median_ms "$work/version.json" "$side --version")" \
    "$(median_ms "$work/convert.json" "$side convert")" \
    "$(libraries "$binary")" \
    "$(peak_mib "$binary" --version)" \
    "$(peak_mib "$binary" convert "$job" --output "$work/out-$side/前端数据.xlsx" --overwrite)"
done
echo "medians of ${RUNS:-30} runs (hyperfine, side by side); libraries: ldd lines; MiB: peak RSS"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
