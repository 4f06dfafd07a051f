#!/usr/bin/python3
"""Checks an import workbook against the import-workbook format, read with openpyxl.

The expected facts are written out here from the format's tables, independent of
resources/workbooks/import_workbook.json, so a slip there shows up here.

  check_import_workbook.py <xlsx> <balance style> [--sheet NAME=TEMPLATE_SHEET ...]
                           [--cells cells.json]

Without --sheet the four template sheets are expected, in order, and nothing else.
With --sheet, the listed sheets (in that order) must be the workbook's sheets; each is
checked against the template sheet it was copied from. --cells names a JSON list of
[sheet, cell, value, number format or null, fill rgb or null, is_formula] to check.
Prints every mismatch and exits 1 if there was any.
"""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

SIGNED, DIRECTION, TWO = "余额以正负反应借贷方向", "余额以借贷列反应方向", "余额分借贷两列"
FORMATS = {"g": "General", "t": "@", "d": "mm-dd-yy", "a": "0.00_);[Red]\\(0.00\\)", "b": "0.00_ ",
           "c": "0.0000_ ", "e": "0.0000000000_ ", "m": "#,##0.00_);[Red]\\(#,##0.00\\)"}
BLUE, BLACK_OR_NONE = "FF0000FF", (None, "FF000000")
SILVER, LIGHT_GREY, NOTE_FILL, ORANGE, RED = "FFC0C0C0", "FFBFBFBF", "FFFFFF99", "FFFF6600", "FFFF0000"
YEAR_NAME = "科目的上年数\n(利润表)"
ROW3 = "3.第4行是该表的表头，不能修改或删除，否则不能导入该表数据。"
HELP_GJ = "如果你打算填写月余额表，该部分就可以不填写，否则一定要填写该数据。"
HELP_HI = "果你打算填写月余额表，该部分就可以不填写，否则一定要填写该数据。"
LATER = "请注意超过一千行后没有公式，需要用户自己添加。"
LATER10 = "请注意超过十行后没有公式，需要用户自己添加。"
MUST = "必须填写"
CHECK_HELP = "该列是检查期末数是不是由期初数加减借贷得来的，不需要手工填写。\n" + LATER
ROW2_HEAD = "2.该表中的必填写的内容有由蓝色标题表示。灰色列表示有公式，所做公式只加到第10行，超过10行请自行拖拽添加公式。"
VOUCHER_LIST = ('"会计年度,会计期间,凭证种类,凭证编号,编号,业务说明,科目编号,科目名称,核算项目类型编号,'
                '核算项目类型名称,核算项目ID,核算项目名称,借方发生额,贷方发生额,借方数量,贷方数量,借方单价,'
                '贷方单价,核算项目序号,业务号,票据号"')


def cols(items_of_sheet):
    """'header|req|fmt' items, req 1/0, fmt one code letter."""
    out = []
    for item in items_of_sheet:
        header, req, fmt = item
        out.append((header, bool(req), fmt))
    return out


def balance_sheet(style):
    if style == SIGNED:
        columns = cols([("行号", 1, "g"), ("科目编号", 1, "g"), ("科目名称", 1, "g"), ("科目级次", 0, "g"),
                        ("科目类别", 0, "g"), ("借贷方向", 1, "g"), ("期初数", 1, "a"), ("借方发生额", 1, "a"),
                        ("贷方发生额", 1, "a"), ("期末数", 1, "a"), ("校对", 0, "b"), ("期初数量", 0, "c"),
                        ("借方数量", 0, "c"), ("贷方数量", 0, "c"), ("期末数量", 0, "c"), (YEAR_NAME, 0, "m"),
                        ("对应报表项目", 0, "m")])
        return dict(columns=columns, filter="A4:Q4", red="K", header_fill=SILVER, header_fill_g=SILVER,
                    rows={"A1": "1.在当前表中可以粘贴或输入数据。",
                          "A2": ROW2_HEAD + "贷方数计算得到。"},
                    comments={"A4": "总账是财务数据的核心，一定要输入科目编号、科目名称和科目的借贷方向。",
                              "B4": "必须填写,请注意不要输入重复的科目编号。", "E4": "尽量填写",
                              "G4": HELP_GJ, "J4": HELP_GJ, "H4": HELP_HI, "I4": HELP_HI, "K4": CHECK_HELP},
                    validations=[], protection=True)
    first = style == DIRECTION
    names = (["期初方向", "期初余额", "期初数", "借方发生额", "贷方发生额", "    期末方向", "期末余额", "期末数"] if first
             else ["期初余额借方数", "期初余额贷方数", "期初数", "借方发生额", "贷方发生额", "期末余额借方数",
                   "期末余额贷方数", "期末数"])
    req = [1, 1, 0, 1, 1, 1, 1, 0] if first else [1, 1, 0, 1, 1, 0, 0, 0]
    fmts = ["g", "a", "a", "a", "a", "g", "a", "a"] if first else ["b"] * 8
    columns = cols([("行号", 1, "g"), ("科目编号", 1, "g" if first else "t"), ("科目名称", 1, "g"),
                    ("科目级次", 0, "g"), ("科目类别", 0, "g"), ("借贷方向", 1, "g")]
                   + list(zip(names, req, fmts))
                   + [("校对", 0, "g" if first else "b"), ("期初数量", 0, "c"), ("借方数量", 0, "c"),
                      ("贷方数量", 0, "c"), ("期末数量", 0, "c"), (YEAR_NAME, 0, "m"), ("对应报表项目", 0, "m")])
    if first:
        tail = "期初数是由期初余额和期初数借贷方向计算得到的，期末数是由期末余额和期末借贷方向计算得到。"
        comments = {"A4": "总账是财务数据的核心，一定要输入科目编号、科目名称和科目的借贷方向。",
                    "G4": HELP_GJ, "L4": HELP_GJ, "M4": HELP_GJ, "H4": HELP_HI, "J4": HELP_HI, "K4": HELP_HI,
                    "I4": "该列是根据期初余额和期初数借贷方向以及科目借贷方向计算出期初数的列，不需要手工填写。\n" + LATER,
                    "N4": "该列是根据期末余额和期末数借贷方向以及科目借贷方向计算出期末数的列，不需要手工填写。\n" + LATER,
                    "O4": CHECK_HELP}
        validations = [("B4:C4 E4:L4", None)]
    else:
        tail = "期初数是由期初余额借方数和期初余额贷方数计算得到的，期末数是由期末余额借方数和期末余额贷方数计算得到。"
        comments = {"A4": "总账是财务数据的核心，一定要输入"}
        validations = [("D1:D1048576 F1:F4", None)]
    return dict(columns=columns, filter="A4:S4" if first else "A4:O4", red="O", header_fill=SILVER,
                header_fill_g=SILVER, rows={"A1": "1.在当前表页中可以粘贴或输入数据。", "A2": ROW2_HEAD + "\n  " + tail},
                comments=comments, validations=validations, protection=True)


def voucher_sheet(style):
    d = "g" if style == DIRECTION else "d"
    two = style == TWO
    columns = cols([("行号", 1, "g"), ("记账时间", 1, d), ("会计年", 1, "g"), ("会计月", 1, "g"), ("凭证种类", 1, "g"),
                    ("凭证编号", 1, "g"), ("编号", 1, "g"), ("业务说明", 1, "g"), ("附件张数", 0, "g"),
                    ("外币种类", 0, "g"), ("汇率", 0, "e"), ("科目编号", 1, "e" if two else "g"), ("科目名称", 1, "g"),
                    ("对方科目编码", 0, "g"), ("对方科目名称", 0, "g"), ("借方发生额", 1, "b" if two else "a"),
                    ("贷方发生额", 1, "b" if two else "a"), ("借方发生额_外币", 0, "b"), ("贷方发生额_外币", 0, "b"),
                    ("借方数量", 0, "c"), ("贷方数量", 0, "c"), ("借方单价", 0, "b"), ("贷方单价", 0, "b")])
    c4 = ["必须填写,如果记账时间已经录入，系统可以自动计算出月份。",
          '若会计的记账时间格式为，20060103，会计月的公式可以为IF(ISBLANK(B5),"", MID(B5, 1, 4))', LATER10]
    d4 = ["必须填写,如果记账时间已经录入，系统可以自动计算出月份。",
          '若会计的记账时间格式为，20060103，会计月的公式可以为=IF(ISBLANK(B5),"", MID(B5, 5, 2))', LATER10]
    comments = {"A4": "也可以从明细账中得来数据\n凭证表不填写不会影响到会计报表和实质性测试中审定表和明细表的生成，但是抽样会受到影响。",
                "B4": MUST, "F4": MUST, "L4": MUST, "P4": MUST, "Q4": MUST, "C4": "\n".join(c4),
                "D4": "\n".join(d4), "G4": "每一张凭证中的会计分录编号 必须填写",
                "M4": "如果填写了总账，这里可以根据公式自动计算得出，也可以直接粘贴进来，建议使用我们提供的公式。\n" + LATER10}
    rows = {"A1": "1.在当前表页中可以粘贴或输入数据。",
            "A2": ROW2_HEAD + "\n  会计月是由记账时间计算出来的也可以直接粘贴进入,科目名称是由科目余额表中科目名称得到的也可以直接粘贴录入。"}
    return dict(columns=columns, filter="A4:W4", red=None, header_fill=SILVER, header_fill_g=LIGHT_GREY, rows=rows,
                comments=comments, validations=[("G4", VOUCHER_LIST)], protection=True)


def aux_balance_sheet(style):
    base = ["科目编号", "科目名称", "核算项目类型编号", "核算项目类型名称", "核算项目编号", "核算项目名称", "借贷方向"]
    if style == SIGNED:
        rest, flt, required = ["期初数", "借方发生额", "贷方发生额", "期末数"], "A4:O4", 11
    elif style == DIRECTION:
        rest = ["期初借方", "期初贷方", "期初方向", "期初数", "借方发生额", "贷方发生额", "期末借方", "期末贷方",
                "期末方向", "期末数"]
        flt, required = "A4:U4", 17
    else:
        rest = ["期初借方", "期初贷方", "期初数", "借方发生额", "贷方发生额", "期末借方", "期末贷方", "期末数"]
        flt, required = "A4:S4", 15
    names = base + rest + ["期初数量", "借方数量", "贷方数量", "期末数量"]
    amounts = {"期初数", "期初借方", "期初贷方", "借方发生额", "贷方发生额", "期末借方", "期末贷方", "期末数"}
    columns = [(n, i < required, "a" if n in amounts else "c" if n.endswith("数量") else "g")
               for i, n in enumerate(names)]
    marker = "核算项目余额表-1" if style == SIGNED else "核算项目余额表"
    rows = {"A1": "1.在当前表页中可以粘贴或输入数据。第3行是该表的表头，不能删除否则不能导入该表数据。请在表头的下拉列表中选择数据对应的列，表头上面不能存在空行，如有空行请将其删除后再导入数据。",
            "A2": "2.核算项目总账必须填写的列包括（科目编号，科目名称，核算项目类型编号，核算项目类型名称，核算项目编号，核算项目名称，期初数，借方发生额，贷方发生额，期末数）。其中科目编号和核算项目类型编号和核算项目编号组合在一起需要保证唯一，不能重复，否则无法导入数据。"}
    comments = {"A4": "QRV表头:\n" + marker, "C4": MUST, "D4": MUST, "F4": MUST, "E4": "核算项目明细本身编号列 必须填写"}
    return dict(columns=columns, filter=flt, red=None, header_fill=LIGHT_GREY, header_fill_g=LIGHT_GREY, rows=rows,
                comments=comments, validations=[], protection=False)


def aux_detail_sheet(style):
    d = "g" if style == DIRECTION else "d"
    two = style == TWO
    columns = cols([("行号", 1, "g"), ("记账时间", 1, d), ("会计年度", 1, "g"), ("会计月", 1, "g"), ("凭证种类", 1, "g"),
                    ("凭证编号", 1, "g"), ("编号", 1, "g"), ("业务说明", 1, "g"), ("科目编号", 1, "g"),
                    ("科目名称", 0, "g"), ("核算项目类型编号", 1, "g"), ("核算项目类型名称", 1, "g"),
                    ("核算项目ID", 1, "g"), ("核算项目名称", 1, "g"), ("核算项目序号", 0, "g"), ("借方发生额", 1, "a"),
                    ("贷方发生额", 1, "a"), ("外币种类", 0, "g" if style == SIGNED else "b"), ("汇率", 0, "e"),
                    ("借方外币发生额", 0, "e" if two else "b"), ("贷方外币发生额", 0, "b"),
                    ("借方数量", 0, "b" if two else "c"), ("贷方数量", 0, "c"), ("借方单价", 0, "c" if two else "b"),
                    ("贷方单价", 0, "b"), ("业务号", 0, "g"), ("票据号", 0, "g")])
    rows = {"A1": "1.在当前表页中可以粘贴或输入数据。第3行是该表的表头，不能删除否则不能导入该表数据。请在表头的下拉",
            "C1": "列表中选择数据对应的列，表头上面不能存在空行，如有空行请将其删除后再导入数据。",
            "A2": "2.核算项目明细表必须填写的列包括（会计期间，凭证种类，凭证编号，编号，业务说明，核算项目类型编",
            "C2": "号，核算项目类型名称，核算项目ID，核算项目名称，借方发生额，贷方发生额）。其中会计期间、凭证种类、凭证编号、编号、核算项目类型编号、核算项目ID和核算项目序号组合在一起需要保证唯一，不能重复，否则无法导入数据。"}
    comments = {"C4": "QRV表头:\n核算项目明细表-1", "D4": "该列与凭证表中的会计月相对应 必须填写",
                "E4": "该列与凭证表中的凭证种类相对应 必须填写", "F4": "该列与凭证表中的凭证编号相对应 必须填写",
                "G4": "该列与凭证表中的编号相对应 必须填写", "H4": "该列与凭证表中的业务说明相对应 必须填写",
                "M4": "用于区分一个分录中可以多个核算项目的编号 必须填写", "O4": "一个分录中对应多个核算项目名称的编号 可不填写"}
    return dict(columns=columns, filter="A4:AA4" if style == SIGNED else "C4:AA4", red=None, header_fill=LIGHT_GREY,
                header_fill_g=LIGHT_GREY, rows=rows, comments=comments, validations=[], protection=False)


TEMPLATE_SHEETS = {"科目余额表-1": balance_sheet, "凭证表-1": voucher_sheet, "核算项目余额表-1": aux_balance_sheet,
                   "核算项目明细表-1": aux_detail_sheet}


def letters(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


class Checker:
    def __init__(self):
        self.failures = []

    def eq(self, where, actual, expected):
        if actual != expected:
            self.failures.append(f"{where}: got {actual!r}, expected {expected!r}")

    def true(self, where, condition):
        if not condition:
            self.failures.append(where)


def filter_names(path):
    """(localSheetId, hidden, text) of each _xlnm._FilterDatabase, read from workbook.xml directly."""
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as archive:
        root = ET.fromstring(archive.read("xl/workbook.xml"))
    out = {}
    for name in root.iterfind("m:definedNames/m:definedName", ns):
        if name.get("name") == "_xlnm._FilterDatabase":
            out[int(name.get("localSheetId"))] = (name.get("hidden"), name.text)
    return out


def check_sheet(check, wb, index, name, template_name, style, names):
    facts = TEMPLATE_SHEETS[template_name](style)
    ws = wb[name]
    where = f"{name}"
    width = len(facts["columns"])
    last = letters(width)
    # Note rows 1 to 3 across the header width.
    for row in (1, 2, 3):
        for col in range(1, width + 1):
            cell = ws.cell(row=row, column=col)
            ref = f"{letters(col)}{row}"
            expected = ROW3 if ref == "A3" else facts["rows"].get(ref)
            check.eq(f"{where}!{ref} value", cell.value, expected)
            check.eq(f"{where}!{ref} fill", (cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", NOTE_FILL))
            check.eq(f"{where}!{ref} font", (cell.font.name, cell.font.sz), ("宋体", 9))
            check.eq(f"{where}!{ref} vertical", cell.alignment.vertical, "center")
            if row == 3:
                check.eq(f"{where}!{ref} colour", cell.font.color.rgb if cell.font.color else None, ORANGE)
    # Header row 4.
    for col, (header, required, fmt) in enumerate(facts["columns"], start=1):
        ref = f"{letters(col)}4"
        cell = ws[ref]
        check.eq(f"{where}!{ref} header", cell.value, header)
        check.eq(f"{where}!{ref} font", (cell.font.name, cell.font.sz, cell.font.b), ("宋体", 9, True))
        colour = cell.font.color.rgb if cell.font.color is not None else None
        if required:
            check.eq(f"{where}!{ref} blue", colour, BLUE)
        else:
            check.true(f"{where}!{ref} should be black, is {colour}", colour != BLUE)
        fill = facts["header_fill_g"] if ref == "G4" else facts["header_fill"]
        check.eq(f"{where}!{ref} fill", (cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", fill))
        check.eq(f"{where}!{ref} alignment", (cell.alignment.horizontal, cell.alignment.vertical,
                                               bool(cell.alignment.wrap_text)), ("center", "top", True))
        if header == "科目编号" and template_name in ("科目余额表-1", "凭证表-1"):
            check.eq(f"{where}!{ref} header format", cell.number_format, "@")
        dim = ws.column_dimensions[letters(col)]
        check.eq(f"{where} column {letters(col)} format", dim.number_format, FORMATS[fmt])
        red = dim.font.color.rgb if dim.font is not None and dim.font.color is not None else None
        if facts["red"] == letters(col):
            check.eq(f"{where} column {letters(col)} red text", red, RED)
    check.true(f"{where}: cell beyond the header width in row 4", ws.cell(row=4, column=width + 1).value is None)
    check.true(f"{where}: data rows present", ws.max_row == 4 or names is not None)
    check.eq(f"{where} default column width", ws.sheet_format.defaultColWidth, 9)
    # Comments on the header row only, with the described texts.
    actual_comments = {}
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row):
        for cell in row:
            if cell.comment is not None:
                actual_comments[cell.coordinate] = cell.comment.text
    check.eq(f"{where} comments", actual_comments, facts["comments"])
    check.eq(f"{where} filter", ws.auto_filter.ref, facts["filter"])
    validations = [(str(v.sqref), v.formula1) for v in ws.data_validations.dataValidation]
    check.eq(f"{where} validations", validations, facts["validations"])
    for v in ws.data_validations.dataValidation:
        if v.formula1:
            check.eq(f"{where} list validation", (v.type, v.allow_blank, v.showInputMessage, v.showErrorMessage),
                     ("list", True, True, True))
        else:
            check.eq(f"{where} no-effect validation type", v.type, None)
    check.eq(f"{where} protection switched on", ws.protection.sheet, False)
    first, last_ref = facts["filter"].split(":")
    absolute = lambda ref: "$" + re.match(r"[A-Z]+", ref).group() + "$" + re.search(r"\d+", ref).group()
    expected_name = ("1", f"'{name}'!{absolute(first)}:{absolute(last_ref)}")
    check.eq(f"{where} hidden filter name", names.get(index), expected_name)
    del last


def check_cells(check, wb, path_json):
    with open(path_json, encoding="utf-8") as handle:
        cells = json.load(handle)
    for sheet, ref, value, fmt, fill, is_formula in cells:
        cell = wb[sheet][ref]
        where = f"{sheet}!{ref}"
        if is_formula:
            check.eq(f"{where} formula", cell.value, value)
            check.eq(f"{where} type", cell.data_type, "f")
        else:
            check.eq(f"{where} value", cell.value, value)
        if fmt is not None:
            check.eq(f"{where} format", cell.number_format, fmt)
        if fill is not None:
            check.eq(f"{where} fill", (cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", fill))


def main():
    args = sys.argv[1:]
    path, style = args[0], args[1]
    pairs, cells_json = [], None
    rest = args[2:]
    while rest:
        if rest[0] == "--sheet":
            actual, template = rest[1].split("=", 1)
            pairs.append((actual, template))
        elif rest[0] == "--cells":
            cells_json = rest[1]
        rest = rest[2:]
    template_mode = not pairs
    if template_mode:
        pairs = [(n, n) for n in TEMPLATE_SHEETS]
    check = Checker()
    wb = openpyxl.load_workbook(path)
    check.eq("sheet names", wb.sheetnames, [a for a, _ in pairs])
    check.eq("selected sheet", [ws.sheet_view.tabSelected for ws in wb.worksheets][:1], [True])
    names = filter_names(path)
    with zipfile.ZipFile(path) as archive:
        check.true("shared strings part missing", "xl/sharedStrings.xml" in archive.namelist())
    for index, (actual, template) in enumerate(pairs):
        if actual in wb.sheetnames:
            check_sheet(check, wb, index, actual, template, style, names if not template_mode else names)
            if template_mode:
                check.eq(f"{actual} is empty below the header", wb[actual].max_row, 4)
    for ws in wb.worksheets:
        for row in ws.iter_rows(min_row=1, max_row=min(ws.max_row, 4)):
            for cell in row:
                check.true(f"{ws.title}!{cell.coordinate} text is not a shared string",
                           not isinstance(cell.value, str) or cell.data_type == "s")
    if cells_json:
        check_cells(check, wb, cells_json)
    for failure in check.failures:
        print(failure)
    print(f"{len(check.failures)} mismatches in {path}")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
