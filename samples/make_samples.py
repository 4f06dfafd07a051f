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
import datetime
import functools
import json
import os
import random
import sys
import zipfile
from dataclasses import dataclass, field

import openpyxl
from openpyxl.styles import Alignment, Font
from openpyxl.utils import get_column_letter
import xlwt

SEED = 20231231
YEAR = 2023
COMPANY = "杭州明川贸易有限公司"
# Document dates and zip entry times of every generated workbook.
FIXED_TIME = datetime.datetime(2024, 1, 15, 9, 30, 0)
# Journal lines per month of the bundled samples (a few hundred in the year).
SMALL_LINES_PER_MONTH = 30

AUX_TYPE_CODE = "1000"
AUX_TYPE_NAME = "客商辅助"

DEFAULT_BORROW = ["借", "贷", "贷", "贷", "借", "贷", "借", "贷", "借"]

# code: (name, own direction). Parents precede their sub-accounts; a parent's
# code is a prefix of its sub-accounts' codes.
ACCOUNTS = {
    "1001": ("库存现金", "借"),
    "1002": ("银行存款", "借"),
    "100201": ("工商银行", "借"),
    "100202": ("建设银行", "借"),
    "1122": ("应收账款", "借"),
    "112201": ("货款", "借"),
    "1221": ("其他应收款", "借"),
    "1403": ("原材料", "借"),
    "1405": ("库存商品", "借"),
    "1601": ("固定资产", "借"),
    "1602": ("累计折旧", "贷"),
    "2202": ("应付账款", "贷"),
    "220201": ("货款", "贷"),
    "2211": ("应付职工薪酬", "贷"),
    "2221": ("应交税费", "贷"),
    "222101": ("应交增值税", "贷"),
    "22210101": ("进项税额", "借"),
    "22210102": ("销项税额", "贷"),
    "4001": ("实收资本", "贷"),
    "4103": ("本年利润", "贷"),
    "4104": ("利润分配", "贷"),
    "410401": ("未分配利润", "贷"),
    "5001": ("生产成本", "借"),
    "6001": ("主营业务收入", "贷"),
    "6401": ("主营业务成本", "借"),
    "6602": ("管理费用", "借"),
    "660201": ("工资", "借"),
    "660202": ("折旧费", "借"),
    "660203": ("办公费", "借"),
    "6603": ("财务费用", "借"),
}
CLASS_NAMES = {"1": "资产类", "2": "负债类", "4": "所有者权益类", "5": "成本类", "6": "损益类"}

CUSTOMERS = [
    ("C001", "杭州远舟商贸有限公司"),
    ("C002", "宁波海晟电子科技有限公司"),
    ("C003", "上海启衡贸易有限公司"),
    ("C004", "苏州瑞达机电设备有限公司"),
    ("C005", "绍兴恒泰纺织有限公司"),
]
SUPPLIERS = [
    ("S001", "义乌鼎盛五金制品有限公司"),
    ("S002", "温州华方包装材料有限公司"),
    ("S003", "合肥中科元器件有限公司"),
    ("S004", "嘉兴新澜塑胶制品有限公司"),
]
ITEM_NAMES = dict(CUSTOMERS + SUPPLIERS)
AUX_ACCOUNTS = ("112201", "220201")
CASH_ACCOUNTS = ("1001", "100201", "100202")

# Opening balances in cents, debit positive. 410401 takes the difference.
OPENING_ITEMS = {
    ("112201", "C001"): 8560000,
    ("112201", "C002"): 4238000,
    ("112201", "C003"): -500000,  # an advance received: a credit balance
    ("112201", "C004"): 12645000,
    ("112201", "C005"): 1890000,
    ("220201", "S001"): -4620000,
    ("220201", "S002"): -1286000,
    ("220201", "S003"): -7350000,
    ("220201", "S004"): 0,
}
OPENING = {
    "1001": 682050,
    "100201": 81234560,
    "100202": 18642000,
    "1221": 300000,
    "1403": 9650000,
    "1405": 26873000,
    "1601": 92500000,
    "1602": -31240000,
    "2211": -1850000,
    "4001": -150000000,
}


@functools.lru_cache(maxsize=None)
def full_name(code):
    """The name with its parents' names, as journals print it (应收账款-货款)."""
    parts = [ACCOUNTS[p][0] for p in ACCOUNTS if code.startswith(p) and p != code]
    return "-".join(parts + [ACCOUNTS[code][0]])


def parent_of(code):
    best = None
    for p in ACCOUNTS:
        if p != code and code.startswith(p) and (best is None or len(p) > len(best)):
            best = p
    return best


def is_leaf(code):
    return not any(c != code and c.startswith(code) for c in ACCOUNTS)


# ---------------------------------------------------------------------------
# The books


@dataclass
class Line:
    code: str
    summary: str
    debit: int  # cents
    credit: int
    item: str = None


@dataclass
class Voucher:
    date: datetime.date
    order: int
    lines: list
    maker: str = "王敏"
    # Filled by number_vouchers():
    month_seq: int = 0
    type_char: str = ""
    type_seq: int = 0


@dataclass
class Books:
    vouchers: list
    opening: dict  # leaf code -> cents
    opening_items: dict  # (code, item) -> cents
    balances: dict = field(default_factory=dict)


class BookKeeper:
    """Draws the year's vouchers; keeps running balances so that receipts and
    payments settle invoices that exist and cash is not spent twice."""

    def __init__(self, rng, lines_per_month):
        self.rng = rng
        self.lines_per_month = lines_per_month
        self.vouchers = []
        self.balance = {c: 0 for c in ACCOUNTS if is_leaf(c)}
        self.balance.update(OPENING)
        self.item_balance = dict(OPENING_ITEMS)
        for (code, _item), cents in OPENING_ITEMS.items():
            self.balance[code] += cents
        self.balance["410401"] = -sum(self.balance.values())
        self.opening = dict(self.balance)
        self.opening_items = dict(OPENING_ITEMS)
        # Open invoices per item, oldest first (cents, positive = owed).
        self.open = {k[1]: ([abs(v)] if v and (v > 0) == (k[0] == "112201") else [])
                     for k, v in OPENING_ITEMS.items()}
        self.invoice_no = rng.randrange(10000000, 20000000)
        self.order = 0
        self.lines_posted = 0

    def post(self, date, lines, maker=None):
        assert sum(l.debit for l in lines) == sum(l.credit for l in lines), lines
        assert 2 <= len(lines) <= 4
        for l in lines:
            self.balance[l.code] += l.debit - l.credit
            if l.item:
                self.item_balance[(l.code, l.item)] += l.debit - l.credit
        self.order += 1
        self.lines_posted += len(lines)
        self.vouchers.append(Voucher(date, self.order, lines, maker or self.rng.choice(["王敏", "李强", "陈静"])))

    def amount(self, low, high, step=100):
        """A random amount in cents between low and high yuan, in steps of `step` cents."""
        return self.rng.randrange(low * 100 // step, high * 100 // step + 1) * step

    def next_invoice(self):
        self.invoice_no += self.rng.randrange(1, 40)
        return self.invoice_no

    # Business events: each posts one voucher (two for production), or none
    # when there is nothing to settle.

    def sale(self, date):
        cust, _ = self.rng.choice(CUSTOMERS)
        net = self.amount(30000, 90000, 1)
        tax = round(net * 0.13)
        summary = f"销售商品 发票号{self.next_invoice()}"
        if self.rng.random() < 0.25:
            # Part paid at once into the bank, the rest on account.
            cash = self.amount(1000, (net + tax) // 200, 100)
            owed = net + tax - cash
            lines = [Line("100201", summary, cash, 0), Line("112201", summary, owed, 0, cust),
                     Line("6001", summary, 0, net), Line("22210102", summary, 0, tax)]
        else:
            owed = net + tax
            lines = [Line("112201", summary, owed, 0, cust), Line("6001", summary, 0, net),
                     Line("22210102", summary, 0, tax)]
        self.open[cust].append(owed)
        self.month_sales += net
        self.post(date, lines)

    def receipt(self, date):
        owing = [c for c, _ in CUSTOMERS if self.open[c] and self.item_balance[("112201", c)] > 0]
        if not owing:
            return
        cust = self.rng.choice(owing)
        amount = min(self.open[cust].pop(0), self.item_balance[("112201", cust)])
        summary = f"收到{ITEM_NAMES[cust][:4]}货款"
        self.post(date, [Line("100201", summary, amount, 0), Line("112201", summary, 0, amount, cust)])

    def purchase(self, date):
        supp, _ = self.rng.choice(SUPPLIERS)
        # Stock is bought when it runs low; otherwise raw materials.
        goods = "1405" if self.balance["1405"] < 30000000 else "1403"
        net = self.amount(25000, 75000, 1) if goods == "1405" else self.amount(5000, 20000, 1)
        tax = round(net * 0.13)
        summary = f"采购{'商品' if goods == '1405' else '原材料'} 发票号{self.rng.randrange(30000000, 40000000)}"
        lines = [Line(goods, summary, net, 0), Line("22210101", summary, tax, 0),
                 Line("220201", summary, 0, net + tax, supp)]
        self.open[supp].append(net + tax)
        self.post(date, lines)

    def payment(self, date):
        owed = [s for s, _ in SUPPLIERS if self.open[s] and self.item_balance[("220201", s)] < 0]
        if not owed:
            return
        supp = self.rng.choice(owed)
        amount = min(self.open[supp].pop(0), -self.item_balance[("220201", supp)])
        bank = "100202" if self.rng.random() < 0.3 and self.balance["100202"] > amount + 5000000 else "100201"
        summary = f"支付{ITEM_NAMES[supp][:4]}货款"
        self.post(date, [Line("220201", summary, amount, 0, supp), Line(bank, summary, 0, amount)])

    def withdraw_if_short(self, date, amount):
        """Draws petty cash from the bank when the till cannot pay `amount`."""
        if self.balance["1001"] >= amount + 100000:
            return False
        withdraw = 1000000 if self.rng.random() < 0.5 else 500000
        self.post(date, [Line("1001", "提取备用金", withdraw, 0), Line("100201", "提取备用金", 0, withdraw)])
        return True

    def office(self, date):
        amount = self.amount(80, 2400, 10)
        if self.withdraw_if_short(date, amount):
            return
        summary = self.rng.choice(["购买办公用品", "支付快递费", "报销市内交通费", "支付水电费", "购买打印耗材"])
        self.post(date, [Line("660203", summary, amount, 0), Line("1001", summary, 0, amount)])

    def travel_advance(self, date):
        amount = self.amount(1000, 5000, 10000)
        who = self.rng.choice(["张伟", "刘洋", "赵丽"])
        if self.withdraw_if_short(date, amount):
            return
        self.post(date, [Line("1221", f"{who}预借差旅费", amount, 0), Line("1001", f"{who}预借差旅费", 0, amount)])

    def travel_settle(self, date):
        if self.balance["1221"] <= 300000:
            return
        amount = min(self.amount(800, 4000, 100), self.balance["1221"] - 300000)
        summary = "报销差旅费冲借款"
        self.post(date, [Line("660203", summary, amount, 0), Line("1221", summary, 0, amount)])

    def production(self, date):
        amount = min(self.amount(5000, 20000), max(self.balance["1403"] - 1000000, 0))
        if amount <= 0:
            return
        self.post(date, [Line("5001", "生产领用原材料", amount, 0), Line("1403", "生产领用原材料", 0, amount)])
        done = date + datetime.timedelta(days=1) if date.day < 27 else date
        self.post(done, [Line("1405", "产品完工入库", amount, 0), Line("5001", "产品完工入库", 0, amount)])

    def month(self, month):
        rng = self.rng
        self.month_sales = 0
        first = datetime.date(YEAR, month, 1)
        last = (datetime.date(YEAR + (month == 12), month % 12 + 1, 1) - datetime.timedelta(days=1))
        days = [first + datetime.timedelta(days=d) for d in range((last - first).days + 1)]
        workdays = [d for d in days if d.weekday() < 5 and d.day < last.day]
        pay_day = next(d for d in days if d.day >= 10 and d.weekday() < 5)
        salary = self.balance["2211"]
        lines = 0
        if salary < 0:
            self.post(pay_day, [Line("2211", "发放上月工资", -salary, 0), Line("100201", "发放上月工资", 0, -salary)])
            lines += 2
        fixed_lines = 8  # salary, depreciation, cost of sales, bank charges at month end
        events = [(self.sale, 5), (self.receipt, 3), (self.purchase, 5), (self.payment, 4),
                  (self.office, 2), (self.travel_advance, 0.4), (self.travel_settle, 0.6),
                  (self.production, 0.6)]
        lines_before = lines
        drawn = []
        while lines + fixed_lines < self.lines_per_month:
            action = rng.choices([e[0] for e in events], [e[1] for e in events])[0]
            drawn.append((rng.choice(workdays), action))
            # Expected lines of the event: a quarter of the sales have four.
            lines += {self.sale: 3.25, self.purchase: 3, self.production: 4}.get(action, 2)
        # Post in date order so that receipts follow the sales they settle.
        drawn.sort(key=lambda d: d[0])
        start = self.lines_posted
        for date, action in drawn:
            action(date)
        # Receipts and payments find nothing to settle now and then: top up
        # with events that stand on their own until the month has its lines.
        while self.lines_posted - start + lines_before + fixed_lines < self.lines_per_month:
            rng.choice([self.sale, self.purchase, self.office])(rng.choice(workdays))
        salary = self.amount(16000, 21000, 100)
        self.post(last, [Line("660201", "计提本月工资", salary, 0), Line("2211", "计提本月工资", 0, salary)])
        self.post(last, [Line("660202", "计提本月折旧", 750000, 0), Line("1602", "计提本月折旧", 0, 750000)])
        cost = min(round(self.month_sales * 0.62), self.balance["1405"])
        if cost > 0:
            self.post(last, [Line("6401", "结转本月销售成本", cost, 0), Line("1405", "结转本月销售成本", 0, cost)])
        fee = self.amount(20, 260, 1)
        self.post(last, [Line("6603", "银行手续费", fee, 0), Line("100202", "银行手续费", 0, fee)])

    def close_year(self):
        last = datetime.date(YEAR, 12, 31)
        for code in ["6001", "6401", "660201", "660202", "660203", "6603"]:
            b = self.balance[code]
            if b < 0:
                self.post(last, [Line(code, "结转本年损益", -b, 0), Line("4103", "结转本年损益", 0, -b)], "李强")
            elif b > 0:
                self.post(last, [Line("4103", "结转本年损益", b, 0), Line(code, "结转本年损益", 0, b)], "李强")
        b = self.balance["4103"]
        if b < 0:
            self.post(last, [Line("4103", "结转本年利润", -b, 0), Line("410401", "结转本年利润", 0, -b)], "李强")
        elif b > 0:
            self.post(last, [Line("410401", "结转本年利润", b, 0), Line("4103", "结转本年利润", 0, b)], "李强")


def make_books(lines_per_month, seed=SEED):
    keeper = BookKeeper(random.Random(seed), lines_per_month)
    for month in range(1, 13):
        keeper.month(month)
    keeper.close_year()
    vouchers = sorted(keeper.vouchers, key=lambda v: (v.date, v.order))
    number_vouchers(vouchers)
    books = Books(vouchers, keeper.opening, keeper.opening_items)
    books.balances = keeper.balance
    return books


def number_vouchers(vouchers):
    """记-n numbered per month; and 收/付/转 numbered per month and type."""
    seq = {}
    for v in vouchers:
        m = v.date.month
        seq[m] = seq.get(m, 0) + 1
        v.month_seq = seq[m]
        cash_in = any(l.code in CASH_ACCOUNTS and l.debit for l in v.lines)
        cash_out = any(l.code in CASH_ACCOUNTS and l.credit for l in v.lines)
        v.type_char = "付" if cash_out else ("收" if cash_in else "转")
        key = (m, v.type_char)
        seq[key] = seq.get(key, 0) + 1
        v.type_seq = seq[key]


# ---------------------------------------------------------------------------
# Account figures derived from the books


@dataclass
class Figures:
    opening: int = 0  # debit positive
    debit: int = 0
    credit: int = 0

    @property
    def closing(self):
        return self.opening + self.debit - self.credit


def account_figures(books):
    figs = {c: Figures() for c in ACCOUNTS}
    for code, cents in books.opening.items():
        for c in ACCOUNTS:
            if code.startswith(c):
                figs[c].opening += cents
    for v in books.vouchers:
        for l in v.lines:
            for c in ACCOUNTS:
                if l.code.startswith(c):
                    figs[c].debit += l.debit
                    figs[c].credit += l.credit
    return figs


def item_figures(books):
    figs = {k: Figures(opening=v) for k, v in books.opening_items.items()}
    for v in books.vouchers:
        for l in v.lines:
            if l.item:
                figs[(l.code, l.item)].debit += l.debit
                figs[(l.code, l.item)].credit += l.credit
    return dict(sorted(figs.items()))


def check_books(books, figs, items):
    """The checks an auditor would run first; a failure is a generator bug."""
    for v in books.vouchers:
        assert sum(l.debit for l in v.lines) == sum(l.credit for l in v.lines)
    assert sum(books.opening.values()) == 0, "opening trial balance does not balance"
    for code, f in figs.items():
        if is_leaf(code):
            assert f.closing == books.balances[code], code
    for code in AUX_ACCOUNTS:
        for attr in ("opening", "debit", "credit", "closing"):
            assert sum(getattr(f, attr) for (c, _), f in items.items() if c == code) == getattr(figs[code], attr)
    for code in ("1001", "100201", "100202", "1403", "1405"):
        assert figs[code].closing >= 0, f"{code} ends negative"
    for code in ACCOUNTS:
        if code[0] == "6" or code == "4103":
            assert figs[code].closing == 0, f"{code} not closed"


def check_keys(books, month_text, number_text):
    """Journal lines of the auxiliary accounts must be unique by the fields
    of the comparison key, so each detail line finds exactly its own line."""
    seen = set()
    for v in books.vouchers:
        for l in v.lines:
            if l.item:
                key = (month_text(v), number_text(v), l.summary, l.code, l.debit, l.credit)
                assert key not in seen, key
                seen.add(key)


# ---------------------------------------------------------------------------
# Sheet specifications and writers


@dataclass
class Sheet:
    file: str
    sheet: str
    rows: list  # list of lists, all of the same length
    merges: list = field(default_factory=list)  # (row, col, row, col), 0-based inclusive
    bold_rows: int = 0  # rows at the top written bold (title and headers)
    widths: list = field(default_factory=list)
    amount_cols: tuple = ()  # columns written with a thousands format when numeric
    date_cols: tuple = ()  # columns holding datetime.date values


def yuan(cents):
    return round(cents / 100, 2)


def text_amount(cents, blank_zero=True):
    """1,234.50 as accounting systems print it."""
    if cents == 0 and blank_zero:
        return None
    sign = "-" if cents < 0 else ""
    return f"{sign}{abs(cents) // 100:,}.{abs(cents) % 100:02d}"


def num(cents, blank_zero=False):
    if cents == 0 and blank_zero:
        return None
    return yuan(cents)


def write_xlsx(spec, path, write_only):
    wb = openpyxl.Workbook(write_only=write_only)
    ws = wb.create_sheet(spec.sheet) if write_only else wb.active
    if not write_only:
        ws.title = spec.sheet
    for i, w in enumerate(spec.widths):
        ws.column_dimensions[get_column_letter(i + 1)].width = w
    if write_only:
        for row in spec.rows:
            ws.append(row)
    else:
        bold = Font(bold=True)
        title = Font(bold=True, size=14)
        for r, row in enumerate(spec.rows):
            ws.append(row)
            for c, value in enumerate(row):
                if value is None:
                    continue
                cell = ws.cell(row=r + 1, column=c + 1)
                if r < spec.bold_rows:
                    cell.font = title if r == 0 else bold
                    cell.alignment = Alignment(horizontal="center")
                elif c in spec.amount_cols and isinstance(value, (int, float)):
                    cell.number_format = "#,##0.00"
                elif c in spec.date_cols and isinstance(value, datetime.date):
                    cell.number_format = "yyyy-mm-dd"
        for r1, c1, r2, c2 in spec.merges:
            ws.merge_cells(start_row=r1 + 1, start_column=c1 + 1, end_row=r2 + 1, end_column=c2 + 1)
    wb.properties.creator = "财务软件"
    wb.properties.lastModifiedBy = None
    wb.properties.created = FIXED_TIME
    wb.properties.modified = FIXED_TIME
    wb.save(path)
    fix_zip_times(path)


def fix_zip_times(path):
    """openpyxl stamps each zip entry with the current time; rewrite the
    archive with one fixed time so that regenerated files are identical."""
    with zipfile.ZipFile(path) as src:
        entries = [(info.filename, src.read(info.filename)) for info in src.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            dst.writestr(info, data)


def write_xls(spec, path):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(spec.sheet)
    title = xlwt.easyxf("font: bold on, height 280; align: horiz center")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    merged = {(r1, c1): (r2, c2) for r1, c1, r2, c2 in spec.merges}
    covered = {(r, c) for r1, c1, r2, c2 in spec.merges for r in range(r1, r2 + 1)
               for c in range(c1, c2 + 1) if (r, c) != (r1, c1)}
    for i, w in enumerate(spec.widths):
        ws.col(i).width = int(w * 256)
    for r, row in enumerate(spec.rows):
        for c, value in enumerate(row):
            if (r, c) in covered:
                continue
            style = title if r == 0 else (bold if r < spec.bold_rows else xlwt.Style.default_style)
            if (r, c) in merged:
                r2, c2 = merged[(r, c)]
                ws.write_merge(r, r2, c, c2, value, style)
            elif value is not None:
                ws.write(r, c, value, style)
    wb.save(path)


def write_sheet(spec, folder, large):
    path = os.path.join(folder, spec.file)
    if spec.file.endswith(".xls"):
        write_xls(spec, path)
    else:
        write_xlsx(spec, path, write_only=large)
    return path


# ---------------------------------------------------------------------------
# Layouts

PERIOD = f"{YEAR}年1月至{YEAR}年12月"


def info_line(width, text):
    return [text] + [None] * (width - 1)


def pad(row, width):
    return row + [None] * (width - len(row))


def month_two_digits(v):
    return f"{v.date.month:02d}"


def month_number(v):
    return str(v.date.month)


def ji_number(v):
    return f"记-{v.month_seq}"


def type_number(v):
    return str(v.type_seq)


def journal_lines(books):
    for v in books.vouchers:
        for l in v.lines:
            yield v, l


def detail_by_item(books):
    """Journal lines of the auxiliary accounts, per account and item, in date order."""
    groups = {k: [] for k in sorted(books.opening_items)}
    for v, l in journal_lines(books):
        if l.item:
            groups[(l.code, l.item)].append((v, l))
    return groups


def direction_of(cents):
    return "借" if cents > 0 else ("贷" if cents < 0 else "平")


def own_sign(code, cents):
    """A balance signed positive on the account's own side."""
    return cents if ACCOUNTS[code][1] == "借" else -cents


# Folder two-columns: 余额分借贷两列 ----------------------------------------

def two_columns_balance(figs):
    head = ["科目编码", "科目名称", "级次", "期初余额", None, "本期发生额", None, "期末余额", None]
    w = len(head)
    rows = [pad(["科目余额表"], w),
            info_line(w, f"编制单位：{COMPANY}    期间：{PERIOD}    单位：元"),
            head,
            [None, None, None, "借方", "贷方", "借方", "贷方", "借方", "贷方"]]

    def split(cents):
        return (num(cents), None) if cents > 0 else ((None, num(-cents)) if cents < 0 else (None, None))

    def totals(codes):
        o_d = sum(figs[c].opening for c in codes if figs[c].opening > 0)
        o_c = -sum(figs[c].opening for c in codes if figs[c].opening < 0)
        e_d = sum(figs[c].closing for c in codes if figs[c].closing > 0)
        e_c = -sum(figs[c].closing for c in codes if figs[c].closing < 0)
        return [num(o_d), num(o_c), num(sum(figs[c].debit for c in codes)),
                num(sum(figs[c].credit for c in codes)), num(e_d), num(e_c)]

    top = [c for c in ACCOUNTS if len(c) == 4]
    for cls, name in CLASS_NAMES.items():
        for code in ACCOUNTS:
            if code[0] != cls:
                continue
            f = figs[code]
            level = {4: 1, 6: 2, 8: 3}[len(code)]
            rows.append([int(code), ACCOUNTS[code][0], level, *split(f.opening),
                         num(f.debit, True), num(f.credit, True), *split(f.closing)])
        # This system prints its subtotal labels in the code column.
        rows.append([f"{name}小计", None, None, *totals([c for c in top if c[0] == cls])])
    rows.append(["合计", None, None, *totals(top)])
    return Sheet("科目余额表2023.xlsx", "科目余额表", rows, merges=[(0, 0, 0, w - 1), (2, 3, 2, 4), (2, 5, 2, 6), (2, 7, 2, 8), (2, 0, 3, 0), (2, 1, 3, 1), (2, 2, 3, 2)],
                 bold_rows=4, widths=[12, 18, 6] + [14] * 6, amount_cols=tuple(range(3, 9)))


def two_columns_journal(books):
    head = ["日期", "凭证字号", "摘要", "科目编码", "科目名称", "借方金额", "贷方金额", "辅助项", "制单人"]
    w = len(head)
    rows = [pad(["序时账"], w), info_line(w, f"编制单位：{COMPANY}    期间：{PERIOD}"), head]
    total_d = total_c = 0
    for v, l in journal_lines(books):
        aux = f"客商:{l.item} {ITEM_NAMES[l.item]}" if l.item else None
        rows.append([v.date, ji_number(v), l.summary, int(l.code), full_name(l.code),
                     num(l.debit, True), num(l.credit, True), aux, v.maker])
        total_d += l.debit
        total_c += l.credit
    rows.append([None, None, "合计", None, None, num(total_d), num(total_c), None, None])
    return Sheet("序时账2023.xlsx", "序时账", rows, merges=[(0, 0, 0, w - 1)], bold_rows=3,
                 widths=[12, 10, 30, 11, 24, 13, 13, 34, 8], amount_cols=(5, 6), date_cols=(0,))


def two_columns_aux_balance(items):
    head = ["科目编码", "科目名称", "客商编码", "客商名称", "期初余额", None, "本期发生额", None, "期末余额", None]
    w = len(head)
    rows = [pad(["辅助核算余额表"], w),
            info_line(w, f"编制单位：{COMPANY}    核算类别：客商    期间：{PERIOD}"),
            head,
            [None, None, None, None, "借方", "贷方", "借方", "贷方", "借方", "贷方"]]

    def split(cents):
        return [num(cents), None] if cents > 0 else ([None, num(-cents)] if cents < 0 else [None, None])

    grand = [0] * 6
    for code in AUX_ACCOUNTS:
        sub = [0] * 6
        for (c, item), f in items.items():
            if c != code:
                continue
            rows.append([int(code), full_name(code), item, ITEM_NAMES[item], *split(f.opening),
                         num(f.debit, True), num(f.credit, True), *split(f.closing)])
            parts = [max(f.opening, 0), max(-f.opening, 0), f.debit, f.credit, max(f.closing, 0), max(-f.closing, 0)]
            sub = [a + b for a, b in zip(sub, parts)]
        rows.append([int(code), full_name(code), None, "小计", *[num(x) for x in sub]])
        grand = [a + b for a, b in zip(grand, sub)]
    rows.append([None, "合计", None, None, *[num(x) for x in grand]])
    return Sheet("辅助余额表2023.xlsx", "辅助余额表", rows,
                 merges=[(0, 0, 0, w - 1), (2, 4, 2, 5), (2, 6, 2, 7), (2, 8, 2, 9)] + [(2, c, 3, c) for c in range(4)],
                 bold_rows=4, widths=[11, 16, 10, 28] + [13] * 6, amount_cols=tuple(range(4, 10)))


def two_columns_aux_detail(books, items):
    head = ["日期", "凭证字号", "科目编码", "科目名称", "客商编码", "客商名称", "摘要", "借方", "贷方", "方向", "余额"]
    w = len(head)
    rows = [pad(["辅助明细账"], w), info_line(w, f"编制单位：{COMPANY}    核算类别：客商    期间：{PERIOD}"), head]
    first, last = datetime.date(YEAR, 1, 1), datetime.date(YEAR, 12, 31)
    for (code, item), lines in detail_by_item(books).items():
        bal = books.opening_items[(code, item)]
        name = full_name(code)
        rows.append([first, None, code, name, item, ITEM_NAMES[item], "期初余额", None, None,
                     direction_of(bal), num(abs(bal))])
        for v, l in lines:
            bal += l.debit - l.credit
            rows.append([v.date, ji_number(v), code, name, item, ITEM_NAMES[item], l.summary,
                         num(l.debit, True), num(l.credit, True), direction_of(bal), num(abs(bal))])
        f = items[(code, item)]
        rows.append([last, None, code, name, item, ITEM_NAMES[item], "本年累计", num(f.debit), num(f.credit),
                     direction_of(bal), num(abs(bal))])
    return Sheet("辅助明细账2023.xlsx", "辅助明细账", rows, merges=[(0, 0, 0, w - 1)], bold_rows=3,
                 widths=[12, 10, 10, 16, 10, 28, 30, 13, 13, 6, 13], amount_cols=(7, 8, 10), date_cols=(0,))


# Folder direction-column: 余额以借贷列反应方向 -------------------------------

def direction_balance(figs):
    head = ["科目代码", "科目名称", "科目方向", "期初余额", None, "本期发生额", None, "期末余额", None]
    w = len(head)
    rows = [pad(["科目余额表"], w),
            info_line(w, f"单位名称：{COMPANY}    会计期间：{PERIOD}    金额单位：元"),
            head,
            [None, None, None, "方向", "金额", "借方", "贷方", "方向", "金额"]]
    for code in ACCOUNTS:
        f = figs[code]
        rows.append([code, ACCOUNTS[code][0], ACCOUNTS[code][1],
                     direction_of(f.opening), text_amount(abs(f.opening), False),
                     text_amount(f.debit), text_amount(f.credit),
                     direction_of(f.closing), text_amount(abs(f.closing), False)])
    top = [c for c in ACCOUNTS if len(c) == 4]
    rows.append([None, "合计", None, None, None, text_amount(sum(figs[c].debit for c in top)),
                 text_amount(sum(figs[c].credit for c in top)), None, None])
    return Sheet("科目余额表2023.xls", "Sheet1", rows,
                 merges=[(0, 0, 0, w - 1), (2, 3, 2, 4), (2, 5, 2, 6), (2, 7, 2, 8)] + [(2, c, 3, c) for c in range(3)],
                 bold_rows=4, widths=[12, 14, 8, 6, 15, 15, 15, 6, 15])


def direction_journal(books):
    head = ["凭证日期", "凭证字", "凭证号", "分录号", "摘要", "科目代码", "科目名称", "借方", "贷方", "核算项目"]
    w = len(head)
    rows = [pad(["凭证序时簿"], w), info_line(w, f"{COMPANY}  {PERIOD}"), head]
    # Sorted the way the system lists vouchers: by month, type, number.
    order = {"收": 0, "付": 1, "转": 2}
    vouchers = sorted(books.vouchers, key=lambda v: (v.date.month, order[v.type_char], v.type_seq))
    for v in vouchers:
        for i, l in enumerate(v.lines, 1):
            aux = f"{l.item}/{ITEM_NAMES[l.item]}" if l.item else None
            rows.append([v.date.isoformat(), v.type_char, v.type_seq, i, l.summary, l.code, full_name(l.code),
                         num(l.debit, True), num(l.credit, True), aux])
    return Sheet("序时账2023.xlsx", "凭证序时簿", rows, merges=[(0, 0, 0, w - 1)], bold_rows=3,
                 widths=[12, 7, 7, 7, 30, 11, 24, 13, 13, 34], amount_cols=(7, 8))


def direction_aux_balance(items):
    head = ["科目代码", "科目名称", "项目编码", "项目名称", "期初余额", None, "本期借方", "本期贷方", "期末余额", None]
    w = len(head)
    rows = [pad(["核算项目余额表"], w),
            info_line(w, f"{COMPANY}    核算项目：客商    {PERIOD}"),
            head,
            [None, None, None, None, "方向", "金额", None, None, "方向", "金额"]]
    # The system lists each item under the parent account and again under the
    # sub-account; only the sub-account rows are leaf rows.
    for code in AUX_ACCOUNTS:
        parent = parent_of(code)
        for shown in (parent, code):
            for (c, item), f in items.items():
                if c != code:
                    continue
                rows.append([shown, full_name(shown), item, ITEM_NAMES[item],
                             direction_of(f.opening), num(abs(f.opening)), num(f.debit), num(f.credit),
                             direction_of(f.closing), num(abs(f.closing))])
    total_d = sum(f.debit for f in items.values())
    total_c = sum(f.credit for f in items.values())
    rows.append([None, "合计", None, None, None, None, num(total_d), num(total_c), None, None])
    return Sheet("辅助余额表2023.xlsx", "核算项目余额表", rows,
                 merges=[(0, 0, 0, w - 1), (2, 4, 2, 5), (2, 8, 2, 9)] + [(2, c, 3, c) for c in (0, 1, 2, 3, 6, 7)],
                 bold_rows=4, widths=[11, 16, 10, 28, 6, 14, 14, 14, 6, 14], amount_cols=(5, 6, 7, 9))


def direction_aux_detail(books):
    head = ["日期", "凭证字", "凭证号", "摘要", "科目代码", "科目名称", "核算项目编码", "核算项目名称", "借方金额", "贷方金额"]
    w = len(head)
    rows = [pad(["核算项目明细账"], w), head]
    total_d = total_c = 0
    for v, l in journal_lines(books):
        if l.item:
            rows.append([v.date.isoformat(), v.type_char, v.type_seq, l.summary, l.code, full_name(l.code),
                         l.item, ITEM_NAMES[l.item], num(l.debit, True), num(l.credit, True)])
            total_d += l.debit
            total_c += l.credit
    rows.append([None, None, None, "合计", None, None, None, None, num(total_d), num(total_c)])
    return Sheet("辅助明细账2023.xlsx", "核算项目明细账", rows, merges=[(0, 0, 0, w - 1)], bold_rows=2,
                 widths=[12, 7, 7, 30, 11, 16, 12, 28, 13, 13], amount_cols=(8, 9))


# Folder signed: 余额以正负反应借贷方向 ----------------------------------------

def signed_balance(figs):
    head = ["科目编码", "科目名称", "方向", "期初余额", "本期发生额", None, "期末余额"]
    w = len(head)
    rows = [pad([f"{COMPANY}科目余额表"], w),
            info_line(w, f"期间：{PERIOD}    单位：元"),
            head,
            [None, None, None, None, "借方", "贷方", None]]
    for code in ACCOUNTS:
        f = figs[code]
        rows.append([code, ACCOUNTS[code][0], ACCOUNTS[code][1], num(own_sign(code, f.opening)),
                     num(f.debit), num(f.credit), num(own_sign(code, f.closing))])
    top = [c for c in ACCOUNTS if len(c) == 4]
    rows.append([None, "合计", None, None, num(sum(figs[c].debit for c in top)),
                 num(sum(figs[c].credit for c in top)), None])
    return Sheet("科目余额表2023.xlsx", "科目余额表", rows,
                 merges=[(0, 0, 0, w - 1), (2, 4, 2, 5)] + [(2, c, 3, c) for c in (0, 1, 2, 3, 6)],
                 bold_rows=4, widths=[12, 14, 6, 15, 15, 15, 15], amount_cols=(3, 4, 5, 6))


def signed_journal(books):
    head = ["年", "月", "日", "凭证字号", "摘要", "科目编码", "科目名称", "借方", "贷方"]
    w = len(head)
    rows = [pad([f"{COMPANY} 序时账 {YEAR}年度"], w), head]
    total_d = total_c = 0
    for v, l in journal_lines(books):
        rows.append([v.date.year, v.date.month, v.date.day, ji_number(v), l.summary, int(l.code),
                     full_name(l.code), num(l.debit), num(l.credit)])
        total_d += l.debit
        total_c += l.credit
    rows.append([None, None, None, None, "合计", None, None, num(total_d), num(total_c)])
    return Sheet("序时账2023.xlsx", "Sheet1", rows, merges=[(0, 0, 0, w - 1)], bold_rows=2,
                 widths=[6, 4, 4, 10, 30, 11, 24, 13, 13], amount_cols=(7, 8))


def signed_aux_balance(items):
    head = ["科目编码", "科目名称", "客商编码", "客商名称", "期初余额", "借方发生", "贷方发生", "期末余额"]
    w = len(head)
    rows = [pad(["客商辅助余额表"], w), head]
    for (code, item), f in items.items():
        rows.append([code, full_name(code), item, ITEM_NAMES[item],
                     text_amount(own_sign(code, f.opening), False), text_amount(f.debit, False),
                     text_amount(f.credit, False), text_amount(own_sign(code, f.closing), False)])
    return Sheet("辅助余额表2023.xlsx", "Sheet1", rows, merges=[(0, 0, 0, w - 1)], bold_rows=2,
                 widths=[11, 16, 10, 28, 15, 15, 15, 15])


def signed_aux_detail(books):
    head = ["年", "月", "日", "凭证字号", "科目编码", "科目名称", "客商编码", "客商名称", "摘要", "借方", "贷方"]
    w = len(head)
    rows = [pad(["客商辅助明细账"], w), head]
    for (code, item), lines in detail_by_item(books).items():
        for v, l in lines:
            rows.append([v.date.year, v.date.month, v.date.day, ji_number(v), int(code), full_name(code),
                         item, ITEM_NAMES[item], l.summary, num(l.debit), num(l.credit)])
    return Sheet("辅助明细账2023.xlsx", "Sheet1", rows, merges=[(0, 0, 0, w - 1)], bold_rows=2,
                 widths=[6, 4, 4, 10, 11, 16, 10, 28, 30, 13, 13], amount_cols=(9, 10))


# ---------------------------------------------------------------------------
# Job files

def cols(*pairs):
    return [{"title": t, "label": l} for t, l in pairs]


NA = ("不适用", "其他")


def mapping(columns, before, after, column_name="", keywords="", year=YEAR, checkbox=False):
    return {"columns_name": columns, "year": year, "account_num": AUX_TYPE_CODE, "account_name": AUX_TYPE_NAME,
            "before_num": before, "after_num": after, "column_name": column_name, "keywords": keywords,
            "borrow_direction": list(DEFAULT_BORROW), "checkbox": checkbox}


STYLES = {
    "two-columns": "余额分借贷两列",
    "direction-column": "余额以借贷列反应方向",
    "signed": "余额以正负反应借贷方向",
}


def folder_specs(name, books, figs, items):
    """The four sheets of one folder with the mapping of each."""
    if name == "two-columns":
        return [
            (two_columns_balance(figs), "科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), NA,
                ("期初余额借方数", "必选"), ("期初余额贷方数", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), ("期末余额借方数", "必选"), ("期末余额贷方数", "必选")),
                4, 1, "科目编号", "小计#合计", checkbox=True)),
            (two_columns_journal(books), "序时账", mapping(cols(
                ("记账时间", "有则选"), ("凭证编号", "必选"), ("业务说明", "必选"), ("科目编号", "必选"),
                ("科目名称", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), NA, NA), 3, 1)),
            (two_columns_aux_balance(items), "辅助科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
                ("期初借方", "必选"), ("期初贷方", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"),
                ("期末借方", "必选"), ("期末贷方", "必选")), 4, 1, "核算项目名称", "小计#合计")),
            (two_columns_aux_detail(books, items), "辅助明细账", mapping(cols(
                ("记账时间", "有则选"), ("凭证编号", "必选"), ("科目编号", "必选"), ("科目名称", "有则选"),
                ("核算项目ID", "必选"), ("核算项目名称", "必选"), ("业务说明", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), NA, NA), 3, 0, "业务说明", "期初余额#本年累计")),
        ]
    if name == "direction-column":
        return [
            (direction_balance(figs), "科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("借贷方向", "有则选"), ("期初方向", "必选"),
                ("期初余额", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末方向", "有则选"),
                ("期末余额", "必选")), 4, 1)),
            (direction_journal(books), "序时账", mapping(cols(
                ("记账时间", "有则选"), ("凭证种类", "有则选"), ("凭证编号", "必选"), ("编号", "有则选"),
                ("业务说明", "必选"), ("科目编号", "必选"), ("科目名称", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), NA), 3, 0)),
            (direction_aux_balance(items), "辅助科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
                ("期初方向", "必选"), ("期初数", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"),
                ("期末方向", "有则选"), ("期末数", "必选")), 4, 1)),
            (direction_aux_detail(books), "辅助明细账", mapping(cols(
                ("记账时间", "有则选"), ("凭证种类", "有则选"), ("凭证编号", "必选"), ("业务说明", "必选"),
                ("科目编号", "必选"), ("科目名称", "有则选"), ("核算项目ID", "必选"), ("核算项目名称", "必选"),
                ("借方发生额", "必选"), ("贷方发生额", "必选")), 2, 1)),
        ]
    return [
        (signed_balance(figs), "科目余额表", mapping(cols(
            ("科目编号", "必选"), ("科目名称", "必选"), ("借贷方向", "有则选"), ("期初数", "必选"),
            ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末数", "必选")), 4, 0, "科目名称", "合计")),
        (signed_journal(books), "序时账", mapping(cols(
            ("会计年", "有则选"), ("会计月", "有则选"), ("会计日", "其他"), ("凭证编号", "必选"),
            ("业务说明", "必选"), ("科目编号", "必选"), ("科目名称", "必选"), ("借方发生额", "必选"),
            ("贷方发生额", "必选")), 2, 1)),
        (signed_aux_balance(items), "辅助科目余额表", mapping(cols(
            ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
            ("期初数", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末数", "必选")), 2, 0)),
        (signed_aux_detail(books), "辅助明细账", mapping(cols(
            ("会计年", "有则选"), ("会计月", "有则选"), ("会计日", "其他"), ("凭证编号", "必选"),
            ("科目编号", "必选"), ("科目名称", "有则选"), ("核算项目ID", "必选"), ("核算项目名称", "必选"),
            ("业务说明", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选")), 2, 0)),
    ]


KEY_FORMS = {
    "two-columns": (month_two_digits, ji_number),
    "direction-column": (month_two_digits, type_number),
    "signed": (month_number, ji_number),
}


def write_job(path, style, folder_rel, output_rel, specs):
    job = {"balanceStyle": style, "folder": folder_rel, "output": output_rel,
           "files": [{"path": s.file, "sheetType": t, "mapping": m} for s, t, m in specs]}
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(job_text(job))


def job_text(job):
    """Pretty JSON with one line per mapped column, so a job reads like the
    sheet it maps."""
    def j(value):
        return json.dumps(value, ensure_ascii=False)

    out = ["{"]
    for key in ("balanceStyle", "folder", "output"):
        out.append(f"  {j(key)}: {j(job[key])},")
    out.append('  "files": [')
    for n, f in enumerate(job["files"]):
        out.append("    {")
        out.append(f'      "path": {j(f["path"])},')
        out.append(f'      "sheetType": {j(f["sheetType"])},')
        out.append('      "mapping": {')
        m = f["mapping"]
        out.append('        "columns_name": [')
        out.append(",\n".join(f"          {j(c)}" for c in m["columns_name"]))
        out.append("        ],")
        rest = [k for k in m if k != "columns_name"]
        out.append(",\n".join(f"        {j(k)}: {j(m[k])}" for k in rest))
        out.append("      }")
        out.append("    }" + ("," if n + 1 < len(job["files"]) else ""))
    out.append("  ]")
    out.append("}")
    text = "\n".join(out) + "\n"
    assert json.loads(text) == job
    return text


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
        specs = folder_specs(name, books, figs, items)
        for spec, sheet_type, m in specs:
            width = len(spec.rows[0])
            assert all(len(r) == width for r in spec.rows), spec.file
            assert len(m["columns_name"]) == width, spec.file
            path = write_sheet(spec, folder, large)
            print(f"{path}: {sheet_type}, {len(spec.rows)} rows", file=sys.stderr)
        write_job(os.path.join(jobs_dir, f"{name}.json"), style, folder_rel(name), output_rel(name), specs)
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
