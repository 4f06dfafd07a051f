#!/bin/sh
# Sheet-reader benchmark: our complete read to SheetGrid JSON text beside
# the floor programs and openpyxl, in one hyperfine run per input, then the
# ratios to the floor and our peak memory.
#
#   bench/intake/run_bench.sh [BUILD_DIR]     (default build/release)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
inputs="$root/build/bench-inputs"
bin="$build/bench/intake"
out="$build/bench/intake/results"
mkdir -p "$out"
/usr/bin/python3 "$root/bench/intake/make_inputs.py" "$inputs"

for rows in 200k 500k; do
  file="$inputs/journal_$rows.xlsx"
  hyperfine --style basic --warmup 1 --runs "${RUNS:-5}" --export-json "$out/xlsx_$rows.json" \
    -n floor "$bin/bench_xlsx_floor $file" \
    -n tabrivo "$bin/bench_read_sheet $file Sheet1" \
    -n "zlib inflate only" "$bin/bench_xlsx_floor $file --inflate-only" \
    >/dev/null
  hyperfine --style basic --runs "${OPENPYXL_RUNS:-2}" --export-json "$out/xlsx_${rows}_openpyxl.json" \
    -n openpyxl "/usr/bin/python3 $root/bench/intake/openpyxl_read.py $file" >/dev/null
done
# The text formats against the same rows as .xlsx, side by side.
hyperfine --style basic --warmup 1 --runs "${RUNS:-5}" --export-json "$out/text_500k.json" \
  -n xlsx "$bin/bench_read_sheet $inputs/journal_500k.xlsx Sheet1" \
  -n csv "$bin/bench_read_sheet $inputs/journal_500k.csv journal_500k" \
  -n html "$bin/bench_read_sheet $inputs/journal_500k_html.xls journal_500k_html" \
  -n spreadsheetml "$bin/bench_read_sheet $inputs/journal_500k_xml.xls Sheet1" >/dev/null
hyperfine --style basic --warmup 2 --runs "${RUNS:-10}" --export-json "$out/xls_60k.json" \
  -n floor "$bin/bench_xls_floor $inputs/journal_60k.xls" \
  -n tabrivo "$bin/bench_read_sheet $inputs/journal_60k.xls Sheet1" >/dev/null

/usr/bin/time -f "%M" -o "$out/peak_kb.txt" "$bin/bench_read_sheet" "$inputs/journal_500k.xlsx" Sheet1 >/dev/null
/usr/bin/python3 - "$out" "$inputs" <<'PY'
import json, sys, statistics, zipfile
out, inputs = sys.argv[1], sys.argv[2]
def medians(name):
    data = json.load(open(f"{out}/{name}.json"))
    return {r["command"]: statistics.median(r["times"]) for r in data["results"]}
def cpu(name):
    # Mean user + system time: on a machine shared with other work, wall
    # times swing with the load, CPU times much less (our reader uses two or
    # more threads, so its wall time on an idle machine is below its CPU time).
    data = json.load(open(f"{out}/{name}.json"))
    return {r["command"]: r["user"] + r["system"] for r in data["results"]}
for rows in ("200k", "500k"):
    m = medians(f"xlsx_{rows}")
    m.update(medians(f"xlsx_{rows}_openpyxl"))
    c = cpu(f"xlsx_{rows}")
    c.update(cpu(f"xlsx_{rows}_openpyxl"))
    floor = m["floor"]
    print(f"journal {rows} (.xlsx), floor = zlib inflate + expat counting cells = {floor:.2f} s")
    for name, seconds in m.items():
        print(f"  {name:20s} {seconds:7.2f} s  {seconds / floor:5.2f} x floor   "
              f"CPU {c[name]:6.2f} s  {c[name] / c['floor']:5.2f} x floor")
    print(f"  openpyxl / tabrivo: {m['openpyxl'] / m['tabrivo']:.1f}x")
m = medians("xls_60k")
print(f"journal 60k (.xls), floor = compound file + record walk = {m['floor'] * 1000:.0f} ms")
c = cpu("xls_60k")
print(f"  tabrivo {m['tabrivo'] * 1000:7.0f} ms  {m['tabrivo'] / m['floor']:5.2f} x floor   "
      f"CPU {c['tabrivo'] / c['floor']:5.2f} x floor")
m = medians("text_500k")
print("journal 500k as text formats, median against the same rows as .xlsx:")
for name in ("csv", "html", "spreadsheetml"):
    print(f"  {name:14s} {m[name]:6.2f} s  {m[name] / m['xlsx']:5.2f} x xlsx ({m['xlsx']:.2f} s)")
peak = int(open(f"{out}/peak_kb.txt").read().split()[-1]) * 1024
xml = zipfile.ZipFile(f"{inputs}/journal_500k.xlsx").getinfo("xl/worksheets/sheet1.xml").file_size
print(f"peak memory, 500k read: {peak / 1e6:.0f} MB = {peak / xml:.2f} x the sheet XML ({xml / 1e6:.0f} MB)")
PY
