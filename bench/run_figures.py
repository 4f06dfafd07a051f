#!/usr/bin/python3
"""The back end's figures in one run, each as a ratio against its anchor:

  read      a 500,000-line journal .xlsx to its grid (bench_read_sheet) against
            the zlib + expat floor on one thread (bench_xlsx_floor): wall, CPU
  xls run   a whole `tabrivo script` process reading the 60,000-row .xls
            (read_excel_file, then the end of input) against the compound file
            + record walk (bench_xls_floor): wall, CPU
  write     3 x 190,000 voucher rows (bench_workbook_writer) against
            libxlsxwriter's constant_memory mode: time, file size
  generate  600,000 journal + 400,000 auxiliary detail lines
            (bench_generation_run) against libxlsxwriter writing the same cells
  convert   `tabrivo convert` of the 1,000,000-line two-columns job
            (samples/make_samples.py --large): wall and peak memory

Each command is run once per round and the rounds are repeated, so a change in
the machine's load falls on every side alike; the figures are medians. The
writer and generation benchmarks interleave their own sides and are given the
same number of runs. With --before DIR, every figure is measured again with the
programs of another build (DIR holds bench_read_sheet, bench_xlsx_floor,
bench_xls_floor, bench_workbook_writer, bench_generation_run and tabrivo, e.g.
copied from an earlier build), in the same rounds.

    /usr/bin/python3 bench/run_figures.py [--build DIR] [--runs N] [--only read,xls,write,generate,convert]
        [--before DIR]

Inputs are written once into build/bench-inputs by bench/intake/make_inputs.py
and samples/make_samples.py (the one generator of large exports).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INPUTS = os.path.join(ROOT, "build", "bench-inputs")
CONVERT_LINES = 1_000_000
FIGURES = ("read", "xls", "write", "generate", "convert")


def run_once(argv, stdin_text=None):
    """Wall seconds, CPU seconds (user + system of the child) and peak MiB of one run."""
    started = time.monotonic()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(argv, stdout=null, stderr=subprocess.PIPE,
                                 stdin=subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL)
        if stdin_text is not None:
            child.stdin.write(stdin_text.encode())
            child.stdin.close()
        errors = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    if status != 0:
        raise SystemExit(f"{' '.join(argv)} failed with status {status}: {errors[-2000:].decode(errors='replace')}")
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "peak": usage.ru_maxrss / 1024}


def ensure_inputs(figures):
    if {"read", "xls"} & set(figures):
        subprocess.run([sys.executable, os.path.join(ROOT, "bench/intake/make_inputs.py"), INPUTS], check=True)
    if "convert" in figures and not os.path.exists(convert_job()):
        subprocess.run([sys.executable, os.path.join(ROOT, "samples/make_samples.py"), "--large",
                        str(CONVERT_LINES), "--out", convert_dir(), "--only", "two-columns"], check=True)


def convert_dir():
    return os.path.join(INPUTS, "convert_1m")


def convert_job():
    return os.path.join(convert_dir(), "jobs", "two-columns.json")


def xls_script_input():
    path = os.path.join(INPUTS, "journal_60k.xls")
    return ('{"command":"read_excel_file","args":{"path":"%s","sheet":"Sheet1","sheetType":"序时账"}}\n' % path)


class Programs:
    """Where one build's programs are: a build tree, or one folder holding them all."""

    def __init__(self, folder, flat):
        def at(sub, name):
            return os.path.join(folder, name) if flat else os.path.join(folder, sub, name)
        self.read_sheet = at("bench/intake", "bench_read_sheet")
        self.xlsx_floor = at("bench/intake", "bench_xlsx_floor")
        self.xls_floor = at("bench/intake", "bench_xls_floor")
        self.writer = at("bench/generation", "bench_workbook_writer")
        self.generation = at("bench/generation", "bench_generation_run")
        self.tabrivo = at("src/app", "tabrivo")


def timed_commands(figures, programs, suffix, scratch):
    """The commands timed in the rounds here: name -> (argv, stdin text)."""
    table = {}
    if "read" in figures:
        table["xlsx floor" + suffix] = ([programs.xlsx_floor, f"{INPUTS}/journal_500k.xlsx"], None)
        table["xlsx read" + suffix] = ([programs.read_sheet, f"{INPUTS}/journal_500k.xlsx", "Sheet1"], None)
    if "xls" in figures:
        table["xls floor" + suffix] = ([programs.xls_floor, f"{INPUTS}/journal_60k.xls"], None)
        table["xls read" + suffix] = ([programs.read_sheet, f"{INPUTS}/journal_60k.xls", "Sheet1"], None)
        table["xls script run" + suffix] = ([programs.tabrivo, "script"], xls_script_input())
    if "convert" in figures:
        output = os.path.join(scratch, "convert" + suffix.replace(" ", "-"), "前端数据.xlsx")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        table["convert" + suffix] = ([programs.tabrivo, "convert", convert_job(), "--output", output, "--overwrite"],
                                     None)
    return table


def parse_ratio_lines(text, names):
    """Rows of a C++ benchmark's table: name -> [median s, ratio, rest...]."""
    found = {}
    for line in text.splitlines():
        for name in names:
            if line.startswith(name):
                found[name] = line[len(name):].split()
    return found


def run_writer(program, runs):
    out = subprocess.run([program, "--rows", "190000", "--runs", str(runs)], check=True, capture_output=True,
                         text=True).stdout
    rows = parse_ratio_lines(out, ["libxlsxwriter constant_memory", "ours,", "floor: libdeflate 1, one thread"])
    ours = next(v for k, v in rows.items() if k == "ours,")
    # "ours, zlib N on all cores  median ratio bytes size peak": skip the name's words.
    numbers = [w for w in ours if re.fullmatch(r"[0-9.]+", w)]
    floor = rows["floor: libdeflate 1, one thread"]
    return {"time": float(numbers[-5]), "ratio": float(numbers[-4]), "size": float(numbers[-2]),
            "peer": float(rows["libxlsxwriter constant_memory"][0]), "floor_ratio": float(floor[1]), "text": out}


def run_generation(program, runs):
    out = subprocess.run([program, "--runs", str(runs)], check=True, capture_output=True, text=True).stdout
    rows = parse_ratio_lines(out, ["libxlsxwriter constant_memory", "full generation run (all cores)"])
    ours = rows["full generation run (all cores)"]
    return {"time": float(ours[0]), "ratio": float(ours[1]), "peak": float(ours[2]),
            "peer": float(rows["libxlsxwriter constant_memory"][0]), "text": out}


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"),
                        help="a build tree, or a folder with the programs (as for --before)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default=",".join(FIGURES))
    parser.add_argument("--before", help="a folder with the programs of another build")
    args = parser.parse_args()
    figures = [f for f in args.only.split(",") if f]
    unknown = set(figures) - set(FIGURES)
    if unknown:
        parser.error(f"unknown figures: {', '.join(sorted(unknown))}")
    ensure_inputs(figures)
    sides = [("", Programs(args.build, flat=os.path.exists(os.path.join(args.build, "bench_read_sheet"))))]
    if args.before:
        sides.insert(0, (" before", Programs(args.before, flat=True)))

    os.environ.setdefault("TABRIVO_LOG", "warning")
    os.environ["TABRIVO_UPDATE_URL"] = "http://127.0.0.1:9"  # no update check leaves the machine
    scratch = tempfile.mkdtemp(prefix="tabrivo-figures-")
    os.environ["HOME"] = os.path.join(scratch, "home")
    os.makedirs(os.environ["HOME"], exist_ok=True)
    load_before = load()
    table = {}
    for suffix, programs in sides:
        table.update(timed_commands(figures, programs, suffix, scratch))
    runs = {name: [] for name in table}
    for argv, stdin_text in table.values():  # warm the page cache
        run_once(argv, stdin_text)
    for _ in range(args.runs):
        for name, (argv, stdin_text) in table.items():
            runs[name].append(run_once(argv, stdin_text))
    median = {name: {k: statistics.median(r[k] for r in rs) for k in ("wall", "cpu", "peak")}
              for name, rs in runs.items()}
    writer = {s: run_writer(p.writer, args.runs) for s, p in sides} if "write" in figures else {}
    generation = {s: run_generation(p.generation, args.runs) for s, p in sides} if "generate" in figures else {}
    shutil.rmtree(scratch, ignore_errors=True)

    print(f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, medians of {args.runs}, "
          f"load average {load_before} before, {load()} after")
    print(f"{'figure':44s} {'measured':>30s}   ratio to its anchor")
    for suffix, _ in sides:
        def line(name, measured, ratio):
            print(f"{name + suffix:44s} {measured:>30s}   {ratio}")
        if "read" in figures:
            m, b = median["xlsx read" + suffix], median["xlsx floor" + suffix]
            line("read 500,000-line .xlsx", f"{m['wall']:.2f} s wall, {m['cpu']:.2f} s CPU",
                 f"{m['wall'] / b['wall']:.2f}x wall, {m['cpu'] / b['cpu']:.2f}x CPU "
                 f"(floor {b['wall']:.2f} s wall, {b['cpu']:.2f} s CPU)")
        if "xls" in figures:
            b = median["xls floor" + suffix]
            for name, title in (("xls script run", "tabrivo script, 60,000-row .xls"),
                                ("xls read", "  its reading alone (bench_read_sheet)")):
                m = median[name + suffix]
                line(title, f"{m['wall']:.3f} s wall, {m['cpu']:.3f} s CPU",
                     f"{m['wall'] / b['wall']:.2f}x wall, {m['cpu'] / b['cpu']:.2f}x CPU "
                     f"(floor {b['wall']:.3f} s wall, {b['cpu']:.3f} s CPU)")
        if "write" in figures:
            w = writer[suffix]
            line("write 3 x 190,000 rows", f"{w['time']:.2f} s, size {w['size']:.2f}x",
                 f"{w['ratio']:.2f}x (libxlsxwriter constant_memory {w['peer']:.2f} s; "
                 f"libdeflate 1 floor {w['floor_ratio']:.2f}x)")
        if "generate" in figures:
            g = generation[suffix]
            line("generation 600,000 + 400,000 lines", f"{g['time']:.2f} s, peak {g['peak']:.0f} MiB",
                 f"{g['ratio']:.2f}x (libxlsxwriter {g['peer']:.2f} s)")
        if "convert" in figures:
            m = median["convert" + suffix]
            line("tabrivo convert, 1,000,000 lines", f"{m['wall']:.2f} s wall, peak {m['peak']:.0f} MiB",
                 f"peak {m['peak'] * 1048576 / 1e9:.2f} GB (goal: under 1 GB)")


if __name__ == "__main__":
    main()
