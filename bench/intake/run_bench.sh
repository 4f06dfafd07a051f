#!/bin/sh
# Sheet-reader benchmark: our complete read to SheetGrid JSON text of the
# same 500,000-row journal as .xlsx, GBK CSV, HTML table and SpreadsheetML,
# the 60,000-row .xls, and the floor programs, all side by side in
# interleaved rounds (compare_readers.py: medians of CPU and wall time, peak
# memory, the ratios the goals are stated in). OPENPYXL=1 adds openpyxl's
# read of the .xlsx journals (hyperfine, slow).
#
#   bench/intake/run_bench.sh [BUILD_DIR]     (default build/release; ROUNDS=5)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
inputs="$root/build/bench-inputs"
bin="$build/bench/intake"
out="$build/bench/intake/results"
mkdir -p "$out"
/usr/bin/python3 "$root/bench/intake/make_inputs.py" "$inputs"

COMPARE_JSON="$out/readers.json" /usr/bin/python3 "$root/bench/intake/compare_readers.py" "$bin" "$inputs" "${ROUNDS:-5}"

if [ "${OPENPYXL:-0}" = 1 ]; then
  for rows in 200k 500k; do
    hyperfine --style basic --warmup 1 --runs "${OPENPYXL_RUNS:-2}" \
      -n tabrivo "$bin/bench_read_sheet $inputs/journal_$rows.xlsx Sheet1" \
      -n openpyxl "/usr/bin/python3 $root/bench/intake/openpyxl_read.py $inputs/journal_$rows.xlsx"
  done
fi
