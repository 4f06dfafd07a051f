"""The twelve sample sheets: the same books in the layouts of three kinds of
accounting systems, one per balance style."""

import datetime

from .books import (ACCOUNTS, AUX_ACCOUNTS, CLASS_NAMES, COMPANY, ITEM_NAMES, YEAR, full_name,
                    parent_of)
from .workbooks import Sheet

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
