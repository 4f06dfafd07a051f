#!/usr/bin/python3
"""Generates the bundled sample exports and the job files that convert them.

One set of books (a small trading company, year 2023) is drawn from a fixed
seed and written three times, once per balance style, in the layouts that
different accounting systems export: title rows, two-line headers, subtotal
and total rows, codes as numbers or texts, amounts as numbers or as texts
with thousands separators, dates as Excel dates, texts or year/month/day
columns, and one legacy .xls file.  The balance tables agree with the journal
and the auxiliary detail ledgers hold exactly the journal lines of the
customer and supplier accounts, so every job converts without warnings.

    /usr/bin/python3 samples/make_samples.py                 # samples/exports, samples/jobs
    /usr/bin/python3 samples/make_samples.py --large 200000 --out /tmp/large

Needs Debian's python3-openpyxl and python3-xlwt.  Regenerated files are
byte-identical: fixed seed, fixed document dates, fixed zip entry times.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generator.books import account_figures, check_books, check_keys, item_figures, make_books  # noqa: E402
from generator.jobs import KEY_FORMS, STYLES, folder_sheets, write_job  # noqa: E402
from generator.workbooks import write_sheet  # noqa: E402

# Journal lines per month of the bundled samples (a few hundred in the year).
SMALL_LINES_PER_MONTH = 30


def generate(exports_dir, jobs_dir, folder_rel, output_rel, lines_per_month, large, only=None):
    books = make_books(lines_per_month)
    figs = account_figures(books)
    items = item_figures(books)
    check_books(books, figs, items)
    os.makedirs(jobs_dir, exist_ok=True)
    for name, style in STYLES.items():
        if only and name != only:
            continue
        check_keys(books, *KEY_FORMS[name])
        folder = os.path.join(exports_dir, name)
        os.makedirs(folder, exist_ok=True)
        entries = folder_sheets(name, books, figs, items)
        for layout, sheet_type, m in entries:
            width = len(layout.rows[0])
            assert all(len(r) == width for r in layout.rows), layout.file
            assert len(m["columns_name"]) == width, layout.file
            path = write_sheet(layout, folder, large)
            print(f"{path}: {sheet_type}, {len(layout.rows)} rows", file=sys.stderr)
        write_job(os.path.join(jobs_dir, f"{name}.json"), style, folder_rel(name), output_rel(name), entries)
        write_job(os.path.join(jobs_dir, f"{name}-auto.json"), style, folder_rel(name),
                  output_rel(name).replace(".xlsx", "-auto.xlsx"), entries, automatic=True)
        # The conversion writes into an existing folder only.
        os.makedirs(os.path.dirname(os.path.join(jobs_dir, output_rel(name))), exist_ok=True)
    lines = sum(len(v.lines) for v in books.vouchers)
    print(f"{len(books.vouchers)} vouchers, {lines} journal lines", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--large", type=int, metavar="ROWS",
                        help="journal lines of a large set for benchmarks (written with --out)")
    parser.add_argument("--out", metavar="DIR", help="folder of the large set")
    parser.add_argument("--only", choices=list(STYLES), help="write only this folder of the large set")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    if args.large:
        if not args.out:
            parser.error("--large needs --out DIR")
        out = os.path.abspath(args.out)
        generate(out, os.path.join(out, "jobs"), lambda n: f"../{n}", lambda n: f"../output/{n}/前端数据.xlsx",
                 max(args.large // 12, 20), large=True, only=args.only)
    else:
        if args.out or args.only:
            parser.error("--out and --only are only for --large")
        generate(os.path.join(here, "exports"), os.path.join(here, "jobs"), lambda n: f"../exports/{n}",
                 lambda n: f"../output/{n}/前端数据.xlsx", SMALL_LINES_PER_MONTH, large=False)


if __name__ == "__main__":
    main()
