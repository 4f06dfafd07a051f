#!/usr/bin/python3
"""Writes the benchmark inputs of the sheet readers, deterministically:
journals of 200,000 and 500,000 rows x 12 columns as an accounting system
exports them (shared strings, date cells, amounts), the 500,000 rows again
as GBK CSV, an HTML table and SpreadsheetML 2003 (both named .xls), and a
60,000-row BIFF8 .xls (the same journal shape, converted by LibreOffice
headless).

    /usr/bin/python3 bench/intake/make_inputs.py OUTPUT_DIR
"""
import csv
import datetime
import html
import os
import random
import subprocess
import sys
import tempfile
import zipfile

HEADER = ["凭证日期", "凭证字", "凭证号", "分录号", "摘要", "科目编码", "科目名称",
          "借方金额", "贷方金额", "币种", "制单人", "审核人"]
ACCOUNTS = [("1001", "库存现金"), ("1002.01", "银行存款-工商银行"), ("1122.03", "应收账款-华东客户"),
            ("2202.01", "应付账款-供应商甲"), ("2221.01.01", "应交税费-应交增值税-进项税额"),
            ("6001", "主营业务收入"), ("6401", "主营业务成本"), ("6602.05", "管理费用-差旅费")]
PEOPLE = ["张三", "李四", "王五", "赵六"]


def column_letter(index):
    return "ABCDEFGHIJKL"[index]


def journal_lines(rows, seed=20261215):
    """The journal's data rows: date serial, voucher, line, summary, account
    code and name, debit, credit, maker, checker."""
    rng = random.Random(seed)
    serial = 45292  # 2024-01-01
    voucher = 1
    line = 1
    for row in range(2, rows + 2):
        if line > rng.randint(2, 6):
            voucher += 1
            line = 1
            if voucher % 40 == 0:
                serial += 1
        code, name = ACCOUNTS[rng.randrange(len(ACCOUNTS))]
        amount = round(rng.uniform(1, 500000), 2)
        debit, credit = (amount, 0) if line % 2 else (0, amount)
        summary = f"{'收到' if debit else '支付'}货款 合同{rng.randrange(row // 4 + 1):06d}号"
        yield serial, voucher, line, summary, code, name, debit, credit, PEOPLE[voucher % 4], PEOPLE[(voucher + 1) % 4]
        line += 1


def journal(rows, seed=20261215):
    strings = {}
    order = []

    def sid(text):
        if text not in strings:
            strings[text] = len(order)
            order.append(text)
        return strings[text]

    parts = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
             'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             f'<dimension ref="A1:L{rows + 1}"/><sheetData>']
    cells = "".join(f'<c r="{column_letter(i)}1" t="s"><v>{sid(h)}</v></c>' for i, h in enumerate(HEADER))
    parts.append(f'<row r="1" spans="1:12">{cells}</row>')
    for row, (serial, voucher, line, summary, code, name, debit, credit, maker, checker) in enumerate(
            journal_lines(rows, seed), start=2):
        values = [
            f'<c r="A{row}" s="1"><v>{serial}</v></c>',
            f'<c r="B{row}" t="s"><v>{sid("记")}</v></c>',
            f'<c r="C{row}"><v>{voucher}</v></c>',
            f'<c r="D{row}"><v>{line}</v></c>',
            f'<c r="E{row}" t="s"><v>{sid(summary)}</v></c>',
            f'<c r="F{row}" t="s"><v>{sid(code)}</v></c>',
            f'<c r="G{row}" t="s"><v>{sid(name)}</v></c>',
            f'<c r="H{row}" s="2"><v>{debit}</v></c>',
            f'<c r="I{row}" s="2"><v>{credit}</v></c>',
            f'<c r="J{row}" t="s"><v>{sid("人民币")}</v></c>',
            f'<c r="K{row}" t="s"><v>{sid(maker)}</v></c>',
            f'<c r="L{row}" t="s"><v>{sid(checker)}</v></c>',
        ]
        parts.append(f'<row r="{row}" spans="1:12">{"".join(values)}</row>')
    parts.append("</sheetData></worksheet>")
    sheet = "".join(parts)
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
           f'count="{len(order)}" uniqueCount="{len(order)}">' +
           "".join(f"<si><t>{s}</t></si>" for s in order) + "</sst>")
    return sheet, sst


def text_rows(rows):
    """The journal as the text exports show it: dates as text, amounts as numbers."""
    yield HEADER
    for serial, voucher, line, summary, code, name, debit, credit, maker, checker in journal_lines(rows):
        date = datetime.date(1899, 12, 30) + datetime.timedelta(days=serial)
        yield [date.isoformat(), "记", voucher, line, summary, code, name, debit, credit, "人民币", maker, checker]


def write_csv(path, rows):
    with open(path, "w", encoding="gb18030", newline="") as out:
        csv.writer(out).writerows(text_rows(rows))


def write_html(path, rows):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<html><head><meta charset="utf-8"></head><body><table>\n')
        for values in text_rows(rows):
            out.write("<tr>" + "".join(f"<td>{html.escape(str(v))}</td>" for v in values) + "</tr>\n")
        out.write("</table></body></html>\n")


def write_spreadsheet_ml(path, rows):
    def cell(value, column):
        if column == 0 and value != HEADER[0]:
            return f'<Cell><Data ss:Type="DateTime">{value}T00:00:00.000</Data></Cell>'
        kind = "Number" if isinstance(value, (int, float)) else "String"
        return f'<Cell><Data ss:Type="{kind}">{html.escape(str(value))}</Data></Cell>'

    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0"?>\n<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
                  'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="Sheet1"><Table>\n')
        for values in text_rows(rows):
            out.write("<Row>" + "".join(cell(v, i) for i, v in enumerate(values)) + "</Row>\n")
        out.write("</Table></Worksheet></Workbook>\n")


def write_xlsx(path, rows):
    sheet, sst = journal(rows)
    ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{ns}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   f'xmlns:r="{ns}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{ns}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'<Relationship Id="rId2" Type="{ns}/sharedStrings" Target="sharedStrings.xml"/>'
                   f'<Relationship Id="rId3" Type="{ns}/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   '<fonts count="1"><font><sz val="11"/><name val="宋体"/></font></fonts>'
                   '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
                   '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
                   '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
                   '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
                   '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>')
        z.writestr("xl/sharedStrings.xml", sst)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
    return len(sheet.encode("utf-8"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bench-inputs"
    os.makedirs(out, exist_ok=True)
    for rows in (200_000, 500_000):
        path = os.path.join(out, f"journal_{rows // 1000}k.xlsx")
        if not os.path.exists(path):
            size = write_xlsx(path, rows)
            print(f"{path}: sheet XML {size / 1e6:.0f} MB")
    # The same 500,000 rows as the text exports of accounting systems write
    # them: GBK CSV, and an HTML table and SpreadsheetML under .xls names.
    for name, writer in (("journal_500k.csv", write_csv), ("journal_500k_html.xls", write_html),
                         ("journal_500k_xml.xls", write_spreadsheet_ml)):
        path = os.path.join(out, name)
        if not os.path.exists(path):
            writer(path, 500_000)
            print(f"{path}: {os.path.getsize(path) / 1e6:.0f} MB")
    xls = os.path.join(out, "journal_60k.xls")
    if not os.path.exists(xls):
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "journal_60k.xlsx")
            write_xlsx(source, 60_000)
            subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
                            "--convert-to", "xls:MS Excel 97", "--outdir", out, source],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(f"{xls}: written")


if __name__ == "__main__":
    main()
