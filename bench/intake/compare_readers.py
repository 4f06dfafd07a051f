#!/usr/bin/python3
"""Times the sheet readers side by side: every command once per round, the
rounds repeated, so a change in the machine's load falls on all of them
alike. Each run's wall time, CPU time (user + system, from wait4) and peak
memory are kept; the report gives medians and the ratios the goals are
stated in. On a shared machine CPU time is the figure to trust: wall time
also counts the time a thread waits for a core.

    /usr/bin/python3 bench/intake/compare_readers.py BIN_DIR INPUT_DIR [ROUNDS] [--only=NAME,NAME]
        [--before=OTHER_BENCH_READ_SHEET]

--before adds each chosen reader again as read by another build of
bench_read_sheet (a change's A/B in one run), named "NAME before".
"""
import json
import os
import statistics
import subprocess
import sys
import time


def commands(bin_dir, inputs):
    read = f"{bin_dir}/bench_read_sheet"
    return {
        "xlsx floor": [f"{bin_dir}/bench_xlsx_floor", f"{inputs}/journal_500k.xlsx"],
        "xlsx": [read, f"{inputs}/journal_500k.xlsx", "Sheet1"],
        "csv": [read, f"{inputs}/journal_500k.csv", "journal_500k"],
        "html": [read, f"{inputs}/journal_500k_html.xls", "journal_500k_html"],
        "spreadsheetml": [read, f"{inputs}/journal_500k_xml.xls", "Sheet1"],
        "xls floor": [f"{bin_dir}/bench_xls_floor", f"{inputs}/journal_60k.xls"],
        "xls": [read, f"{inputs}/journal_60k.xls", "Sheet1"],
    }


def run_once(argv):
    started = time.monotonic()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(argv, stdout=null)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    if status != 0:
        raise SystemExit(f"{' '.join(argv)} failed with status {status}")
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "peak_mb": usage.ru_maxrss / 1024}


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    only = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--only=")), None)
    before = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--before=")), None)
    bin_dir, inputs = args[0], args[1]
    rounds = int(args[2]) if len(args) > 2 else 3
    table = commands(bin_dir, inputs)
    if only:
        table = {name: argv for name, argv in table.items() if name in only.split(",")}
    if before:
        read = f"{bin_dir}/bench_read_sheet"
        table.update({f"{name} before": [before] + argv[1:] for name, argv in list(table.items()) if argv[0] == read})
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[0]
    runs = {name: [] for name in table}
    for name, argv in table.items():  # warm the page cache
        run_once(argv)
    for _ in range(rounds):
        for name, argv in table.items():
            runs[name].append(run_once(argv))
    with open("/proc/loadavg") as f:
        load_after = f.read().split()[0]
    median = {name: {key: statistics.median(r[key] for r in rs) for key in ("wall", "cpu", "peak_mb")}
              for name, rs in runs.items()}
    print(f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {rounds} rounds, "
          f"load average {load_before} before, {load_after} after")
    print(f"{'reader':14s} {'wall s':>7s} {'CPU s':>7s} {'peak MB':>8s}   ratio (CPU; wall)")
    bases = {"xlsx": "xlsx floor", "csv": "xlsx", "html": "xlsx", "spreadsheetml": "xlsx", "xls": "xls floor"}
    for name, m in median.items():
        ratio = ""
        base = bases.get(name.removesuffix(" before"))
        if base in median:
            b = median[base]
            ratio = f"{m['cpu'] / b['cpu']:.2f}x; {m['wall'] / b['wall']:.2f}x {base}"
        print(f"{name:14s} {m['wall']:7.2f} {m['cpu']:7.2f} {m['peak_mb']:8.0f}   {ratio}")
    out = os.environ.get("COMPARE_JSON")
    if out:
        with open(out, "w") as f:
            json.dump({"runs": runs, "median": median}, f, indent=1)


if __name__ == "__main__":
    main()
