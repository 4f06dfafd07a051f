#!/usr/bin/python3
"""Sheet-exchange benchmark: through one `tabrivo script` process, the time
from open_sheet to sheet_opened (the head) and to the read complete, and
from confirm_mapping to the cleaned event, beside one headless read
(read_excel_file to its data event) of the same journal, alternated, median
of RUNS (default 3), and the process's peak resident memory.

    /usr/bin/python3 bench/sheets/run_bench.py [TABRIVO] [JOURNAL.xlsx|JOURNAL.csv]

The journal defaults to build/bench-inputs/journal_500k.xlsx, written by
bench/intake/make_inputs.py (its write_xlsx is used to make it if missing).
"""
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABRIVO = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/src/app/tabrivo")
JOURNAL = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build/bench-inputs/journal_500k.xlsx")
RUNS = int(os.environ.get("RUNS", "3"))

# make_inputs.py's header, mapped as a user maps it on the journal page.
TITLES = ["记账时间", "凭证种类", "凭证编号", "不适用", "业务说明", "科目编号", "科目名称",
          "借方发生额", "贷方发生额", "不适用", "不适用", "不适用"]


def ensure_journal():
    if os.path.exists(JOURNAL):
        return
    sys.path.insert(0, os.path.join(ROOT, "bench/intake"))
    import make_inputs
    os.makedirs(os.path.dirname(JOURNAL), exist_ok=True)
    make_inputs.write_xlsx(JOURNAL, 500_000)


class Script:
    def __init__(self):
        self.process = subprocess.Popen([TABRIVO, "script"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def call(self, command, args, until):
        """Seconds from sending the call to the line of event `until`, and that line's payload."""
        start = time.perf_counter()
        self.process.stdin.write((json.dumps({"command": command, "args": args}) + "\n").encode())
        self.process.stdin.flush()
        return self.wait(until, start)

    def wait(self, until, start, complete=False):
        """Seconds from `start` to the line of event `until` (with "complete":true when asked), and its payload."""
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise SystemExit(f"tabrivo script ended while waiting for {until}")
            head = line[:200].decode(errors="replace")
            if f'"event":"{until}"' in head and (not complete or b'"complete":true' in line[:400]):
                return time.perf_counter() - start, (json.loads(line)["payload"] if len(line) < 10_000_000 else None)
            if '"event":"' in head and "error" in head.split('"event":"')[1].split('"')[0]:
                raise SystemExit(line[:500].decode(errors="replace"))

    def peak_mib(self):
        """The highest resident memory the process has had (the kernel keeps it)."""
        with open(f"/proc/{self.process.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) / 1024

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def main():
    ensure_journal()
    path = os.path.abspath(JOURNAL)
    # A CSV file's one sheet is named after the file.
    sheet = os.path.splitext(os.path.basename(JOURNAL))[0] if JOURNAL.lower().endswith(".csv") else "Sheet1"
    columns = [{"dataKey": i, "title": t, "label": "其他" if t == "不适用" else "必选"} for i, t in enumerate(TITLES)]
    clearing = {"year": 2023, "account_num": "1000", "account_name": "客商辅助", "before_num": 1, "after_num": 0,
                "column_name": "", "keywords": ""}
    reads, opens, completes, confirms = [], [], [], []
    script = Script()
    for _ in range(RUNS):
        seconds, _ = script.call("read_excel_file", {"path": path, "sheet": sheet, "sheetType": "序时账"}, "voucher_data")
        reads.append(seconds)
        start = time.perf_counter()
        seconds, opened = script.call("open_sheet", {"path": path, "sheet": sheet, "sheetType": "序时账"},
                                      "sheet_opened")
        opens.append(seconds)
        # The page confirms once the read is complete; the rest of the read is not the confirmation's.
        seconds, _ = script.wait("sheet_progress", start, complete=True)
        completes.append(seconds)
        seconds, _ = script.call("confirm_mapping", {
            "handle": opened["handle"], "sheetType": "序时账", "balanceStyle": "余额分借贷两列", "filePath": path,
            "columns": columns, "clearing": clearing, "borrowing": [], "checkbox": False}, "cleaned_chronological")
        confirms.append(seconds)
    peak = script.peak_mib()
    script.close()
    read = statistics.median(reads)
    for name, values in (("headless read (read_excel_file)", reads), ("open_sheet to sheet_opened", opens),
                         ("open_sheet to the read complete", completes), ("confirm_mapping to cleaned", confirms)):
        median = statistics.median(values)
        print(f"{name:34} median {median:6.2f} s  ({median / read:4.2f}x the read)  runs "
              + ", ".join(f"{v:.2f}" for v in values))
    print(f"peak resident memory of the tabrivo process: {peak:.0f} MiB")


if __name__ == "__main__":
    main()
