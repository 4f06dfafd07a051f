"""Exports shaped like those of real accounting systems, for the journeys of
journeys.test.mjs: a balance with a two-row header (期初 | 本期发生 | 期末 over
方向 金额 | 借方 贷方 | 方向 金额, merged group labels, amounts as texts with
thousands separators) and a journal whose date and voucher number stand only
on each voucher's first line. `month` shifts the figures, so the next month's
files have the same layouts and other figures.

Usage: journey_exports.py FOLDER MONTH
"""
import datetime
import sys

import openpyxl

ACCOUNTS = [
    ("1001", "库存现金", "借"),
    ("1002", "银行存款", "借"),
    ("1122", "应收账款", "借"),
    ("1403", "原材料", "借"),
    ("2202", "应付账款", "贷"),
    ("4001", "实收资本", "贷"),
    ("6001", "主营业务收入", "贷"),
    ("6602", "管理费用", "借"),
]
OPENING = {"1001": 200000, "1002": 5000000, "1122": 800000, "1403": 0, "2202": 500000, "4001": 5500000}


def vouchers(month):
    k = month  # figures differ from month to month
    return [
        ("记-1", [("收到货款", "1002", 300000 + k * 100, 0), ("收到货款", "1122", 0, 300000 + k * 100)]),
        ("记-2", [("销售商品", "1122", 1130000 + k, 0), ("销售商品", "6001", 0, 1130000 + k)]),
        ("记-3", [("购买材料", "1403", 400000, 0), ("购买材料", "2202", 0, 250000), ("购买材料", "1002", 0, 150000)]),
        ("记-4", [("报销差旅费", "6602", 12345 + k, 0), ("报销差旅费", "1001", 0, 12345 + k)]),
        ("记-5", [("支付货款", "2202", 200000, 0), ("支付货款", "1002", 0, 200000)]),
    ]


def text_amount(cents):
    return f"{cents / 100:,.2f}"


def journal(folder, month):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "序时账"
    sheet.append(["日期", "凭证字号", "摘要", "科目编码", "科目名称", "借方金额", "贷方金额"])
    names = {code: name for code, name, _ in ACCOUNTS}
    for number, (voucher, lines) in enumerate(vouchers(month)):
        for index, (summary, code, debit, credit) in enumerate(lines):
            first = index == 0
            sheet.append([
                datetime.date(2024, month, 3 + number * 5) if first else None,
                voucher if first else None,
                summary, code, names[code],
                debit / 100 if debit else None,
                credit / 100 if credit else None,
            ])
    book.save(f"{folder}/序时账{month:02d}.xlsx")


def balance(folder, month):
    debits = {code: 0 for code, _, _ in ACCOUNTS}
    credits = dict(debits)
    for _, lines in vouchers(month):
        for _, code, debit, credit in lines:
            debits[code] += debit
            credits[code] += credit
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "科目余额表"
    sheet.append(["科目余额表"])
    sheet.append([f"2024年{month}月"])
    sheet.append(["科目编码", "科目名称", "期初余额", None, "本期发生额", None, "期末余额", None])
    sheet.append([None, None, "方向", "金额", "借方", "贷方", "方向", "金额"])
    for cells in ("A3:A4", "B3:B4", "C3:D3", "E3:F3", "G3:H3"):
        sheet.merge_cells(cells)
    for code, name, side in ACCOUNTS:
        opening = OPENING.get(code, 0)
        sign = 1 if side == "借" else -1
        closing = opening + sign * (debits[code] - credits[code])
        sheet.append([
            code, name,
            side if opening else "平", text_amount(opening),
            text_amount(debits[code]), text_amount(credits[code]),
            side if closing else "平", text_amount(closing),
        ])
    book.save(f"{folder}/科目余额表{month:02d}.xlsx")


if __name__ == "__main__":
    target, month = sys.argv[1], int(sys.argv[2])
    balance(target, month)
    journal(target, month)
