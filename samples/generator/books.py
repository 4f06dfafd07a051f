"""The books behind the samples: chart of accounts, customers and suppliers,
opening balances, a year of vouchers drawn from a seed, the figures per
account and item, and the checks an auditor runs first."""

import datetime
import functools
import random
from dataclasses import dataclass, field

SEED = 20231231
YEAR = 2023
COMPANY = "杭州明川贸易有限公司"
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
