#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, side by side in one
# hyperfine run per case (medians): `--version`, the sample job
# two-columns.json, and the same job over a large generated journal
# (samples/make_samples.py --large). Prints each case's medians and their
# ratio (Windows / Linux); figures, not goals.
#
#   scripts/windows/bench_ratio.sh LINUX_TABRIVO TABRIVO_EXE [JOURNAL_LINES]
#
# JOURNAL_LINES: lines of the large journal, 100000 by default. RUNS=5.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
linux="$(realpath "$1")"
exe="$(realpath "$2")"
lines="${3:-100000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="${WINEPREFIX:-$work/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TABRIVO_LOG=warning TABRIVO_UPDATE_URL=http://127.0.0.1:9
wineboot --init >/dev/null 2>&1 || true

cp -r "$root/samples/jobs" "$root/samples/exports" "$work/"
/usr/bin/python3 "$root/samples/make_samples.py" --large "$lines" --out "$work/large" >/dev/null

median_ms() {
  jq -r --arg name "$2" '.results[] | select(.command == $name) | .median * 1000 | round' "$1"
}
# name, then the arguments after the program (the job and output paths
# relative to $work, the same for both).
bench() {
  local name="$1"; shift
  (cd "$work" && hyperfine --style none --warmup 1 --runs "${RUNS:-5}" --export-json "$work/$name.json" \
    -n linux "$linux $*" -n windows "wine $exe $*" >/dev/null)
  local l w
  l="$(median_ms "$work/$name.json" linux)"
  w="$(median_ms "$work/$name.json" windows)"
  printf '%-22s %10s %12s %8s\n' "$name" "$l" "$w" "$(awk -v l="$l" -v w="$w" 'BEGIN { printf "%.2f", w / l }')"
}
mkdir -p "$work/out-sample" "$work/out-large"
printf '%-22s %10s %12s %8s\n' case "Linux ms" "Windows ms" ratio
bench version --version
bench convert-sample convert jobs/two-columns.json --output out-sample/前端数据.xlsx --overwrite
bench "convert-$lines-lines" convert large/jobs/two-columns.json --output out-large/前端数据.xlsx --overwrite
