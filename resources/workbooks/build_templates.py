#!/usr/bin/python3
"""Builds the three import-workbook templates from import_workbook.json.

Run at build time (standard library only):
  build_templates.py <description.json> <out_dir> <embedded.cpp>
writes <out_dir>/<style key>.xlsx for each balance style and a C++ source that
embeds their bytes (see src/generation/import_templates.h for the lookup).
"""
import json
import sys
import zipfile
from xml.sax.saxutils import escape

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
FONT_NAME = "宋体"
DEFAULT_COLUMN_WIDTH = 9
# A fixed timestamp keeps the build reproducible.
ZIP_TIME = (2020, 1, 1, 0, 0, 0)


def attr(text):
    return escape(text, {'"': "&quot;", "\n": "&#10;"})


def column_number(letters):
    number = 0
    for ch in letters:
        number = number * 26 + (ord(ch) - 64)
    return number


def column_letters(number):
    letters = ""
    while number:
        number, rem = divmod(number - 1, 26)
        letters = chr(65 + rem) + letters
    return letters


def lines(value):
    return "\n".join(value) if isinstance(value, list) else value


def per_style(value, style_key):
    return value[style_key] if isinstance(value, dict) else value


class Styles:
    """Collects fonts, fills and cell formats; indices follow first use."""

    def __init__(self, formats, colours):
        self.formats = formats
        self.colours = colours
        self.fonts = []
        self.fills = ['<fill><patternFill patternType="none"/></fill>',
                      '<fill><patternFill patternType="gray125"/></fill>']
        self.num_fmts = {}
        self.xfs = []
        self.font(11)
        self.xf()

    def font(self, size, bold=False, rgb=None):
        xml = "<font>" + ("<b/>" if bold else "") + f'<sz val="{size}"/>'
        xml += f'<color rgb="FF{rgb}"/>' if rgb else '<color theme="1"/>'
        xml += f'<name val="{FONT_NAME}"/><family val="3"/><charset val="134"/></font>'
        if xml not in self.fonts:
            self.fonts.append(xml)
        return self.fonts.index(xml)

    def fill(self, rgb):
        xml = (f'<fill><patternFill patternType="solid"><fgColor rgb="FF{rgb}"/>'
               '<bgColor indexed="64"/></patternFill></fill>')
        if xml not in self.fills:
            self.fills.append(xml)
        return self.fills.index(xml)

    def num_fmt(self, code_key):
        value = self.formats[code_key]
        if isinstance(value, int):
            return value
        if value not in self.num_fmts:
            self.num_fmts[value] = 176 + len(self.num_fmts)
        return self.num_fmts[value]

    def xf(self, fmt="g", font=0, fill=0, align=None):
        key = (self.num_fmt(fmt), font, fill, align)
        if key not in self.xfs:
            self.xfs.append(key)
        return self.xfs.index(key)

    def xml(self):
        out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="{MAIN_NS}">']
        if self.num_fmts:
            out.append(f'<numFmts count="{len(self.num_fmts)}">')
            for code, ident in self.num_fmts.items():
                out.append(f'<numFmt numFmtId="{ident}" formatCode="{attr(code)}"/>')
            out.append("</numFmts>")
        out.append(f'<fonts count="{len(self.fonts)}">' + "".join(self.fonts) + "</fonts>")
        out.append(f'<fills count="{len(self.fills)}">' + "".join(self.fills) + "</fills>")
        out.append('<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>')
        out.append('<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>')
        out.append(f'<cellXfs count="{len(self.xfs)}">')
        for num_fmt, font, fill, align in self.xfs:
            x = f'<xf numFmtId="{num_fmt}" fontId="{font}" fillId="{fill}" borderId="0" xfId="0"'
            x += ' applyNumberFormat="1"' if num_fmt else ""
            x += ' applyFont="1"' if font else ""
            x += ' applyFill="1"' if fill else ""
            if align == "header":
                x += ' applyAlignment="1"><alignment horizontal="center" vertical="top" wrapText="1"/></xf>'
            elif align == "note":
                x += ' applyAlignment="1"><alignment vertical="center"/></xf>'
            else:
                x += "/>"
            out.append(x)
        out.append("</cellXfs>")
        out.append('<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>')
        out.append('<dxfs count="0"/><tableStyles count="0"/></styleSheet>')
        return "".join(out)


class SharedStrings:
    def __init__(self):
        self.items = []

    def index(self, text):
        if text not in self.items:
            self.items.append(text)
        return self.items.index(text)

    def xml(self):
        out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{MAIN_NS}" '
               f'count="{len(self.items)}" uniqueCount="{len(self.items)}">']
        for text in self.items:
            space = ' xml:space="preserve"' if text != text.strip() or "\n" in text else ""
            out.append(f"<si><t{space}>{escape(text)}</t></si>")
        out.append("</sst>")
        return "".join(out)


def sheet_variant(sheet, style_key):
    for variant in sheet["variants"]:
        if style_key in variant["styles"]:
            return variant
    raise SystemExit(f"sheet {sheet['name']} has no variant for {style_key}")


def build_sheet(sheet, style_key, index, doc, styles, strings):
    """Returns (sheet xml, comments or None, filter ref)."""
    variant = sheet_variant(sheet, style_key)
    colours = doc["colours"]
    columns = variant["columns"]
    width = len(columns)
    notes = variant.get("notes", sheet.get("notes"))
    note_font = styles.font(9)
    note3_font = styles.font(9, rgb=colours["note_row3_text"])
    note_fill = styles.fill(colours["note_fill"])
    note_xf = styles.xf(font=note_font, fill=note_fill, align="note")
    note3_xf = styles.xf(font=note3_font, fill=note_fill, align="note")
    sheet_fill = colours[sheet["header_fill"]]

    rows = {1: {}, 2: {}, 3: {}, 4: {}}
    for ref, text in notes.items():
        rows[int(ref[1:])][column_number(ref[0])] = ("s", strings.index(lines(text)))
    rows[3][1] = ("s", strings.index(doc["note_row3"]))

    cols_xml = []
    comments = []
    for number, column in enumerate(columns, start=1):
        assert column_number(column["col"]) == number, column
        fmt = per_style(column["fmt"], style_key)
        data_font = styles.font(11, rgb=colours["red_text"]) if column.get("red") else 0
        col_xf = styles.xf(fmt=fmt, font=data_font)
        cols_xml.append(f'<col min="{number}" max="{number}" width="{12 if number > 1 else 6}" '
                        f'style="{col_xf}" customWidth="1"/>')
        header_font = styles.font(9, bold=True, rgb=colours["required_text"] if column["req"] else None)
        header_fill = styles.fill(colours[column.get("header_fill", sheet["header_fill"])])
        header_xf = styles.xf(fmt=column.get("header_fmt", "g"), font=header_font, fill=header_fill,
                              align="header")
        rows[4][number] = ("s", strings.index(lines(column["header"])), header_xf)
        if "comment" in column:
            comments.append((f"{column['col']}4", lines(column["comment"])))
    del sheet_fill

    last = column_letters(width)
    out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN_NS}" '
           f'xmlns:r="{REL_NS}">']
    out.append(f'<dimension ref="A1:{last}4"/>')
    selected = ' tabSelected="1"' if index == 0 else ""
    out.append(f'<sheetViews><sheetView{selected} workbookViewId="0">'
               '<pane ySplit="4" topLeftCell="A5" activePane="bottomLeft" state="frozen"/>'
               '<selection pane="bottomLeft" activeCell="A5" sqref="A5"/></sheetView></sheetViews>')
    out.append(f'<sheetFormatPr defaultColWidth="{DEFAULT_COLUMN_WIDTH}" defaultRowHeight="13.5"/>')
    out.append("<cols>" + "".join(cols_xml) + "</cols><sheetData>")
    for row in (1, 2, 3, 4):
        height = ' ht="36" customHeight="1"' if row == 4 else ""
        out.append(f'<row r="{row}" spans="1:{width}"{height}>')
        for number in range(1, width + 1):
            cell = rows[row].get(number)
            if row < 4:
                xf = note3_xf if row == 3 else note_xf
            else:
                xf = cell[2]
            ref = f"{column_letters(number)}{row}"
            if cell:
                out.append(f'<c r="{ref}" s="{xf}" t="s"><v>{cell[1]}</v></c>')
            else:
                out.append(f'<c r="{ref}" s="{xf}"/>')
        out.append("</row>")
    out.append("</sheetData>")
    if sheet.get("protection_record"):
        # Present but not switched on: no sheet="1", no password.
        out.append('<sheetProtection formatCells="0" formatColumns="0" formatRows="0" autoFilter="0"/>')
    filter_ref = per_style(variant["filter"], style_key)
    out.append(f'<autoFilter ref="{filter_ref}"/>')
    validations = variant.get("validations", [])
    if validations:
        out.append(f'<dataValidations count="{len(validations)}">')
        for validation in validations:
            if "list" in validation:
                out.append('<dataValidation type="list" allowBlank="1" showInputMessage="1" '
                           f'showErrorMessage="1" sqref="{validation["sqref"]}">'
                           f'<formula1>"{escape(validation["list"])}"</formula1></dataValidation>')
            else:
                out.append('<dataValidation allowBlank="1" showInputMessage="1" showErrorMessage="1" '
                           f'sqref="{validation["sqref"]}"/>')
        out.append("</dataValidations>")
    out.append('<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>')
    if comments:
        out.append('<legacyDrawing r:id="rId1"/>')
    out.append("</worksheet>")
    return "".join(out), comments, filter_ref, width


def comments_xml(comments):
    out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<comments xmlns="{MAIN_NS}">'
           '<authors><author>Author</author></authors><commentList>']
    for ref, text in comments:
        out.append(f'<comment ref="{ref}" authorId="0"><text><r><rPr><sz val="9"/>'
                   f'<rFont val="{FONT_NAME}"/><charset val="134"/></rPr>'
                   f'<t xml:space="preserve">{escape(text)}</t></r></text></comment>')
    out.append("</commentList></comments>")
    return "".join(out)


def vml_xml(comments):
    out = ['<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
           'xmlns:x="urn:schemas-microsoft-com:office:excel">'
           '<o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>'
           '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">'
           '<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>']
    for number, (ref, _) in enumerate(comments, start=1):
        letters = ref.rstrip("0123456789")
        col = column_number(letters) - 1
        row = int(ref[len(letters):]) - 1
        out.append(f'<v:shape id="_x0000_s{1024 + number}" type="#_x0000_t202" '
                   'style="position:absolute;margin-left:80pt;margin-top:2pt;width:180pt;height:90pt;'
                   'z-index:1;visibility:hidden" fillcolor="#ffffe1" o:insetmode="auto">'
                   '<v:fill color2="#ffffe1"/><v:shadow on="t" color="black" obscured="t"/>'
                   '<v:path o:connecttype="none"/><v:textbox style="mso-direction-alt:auto"/>'
                   '<x:ClientData ObjectType="Note"><x:MoveWithCells/><x:SizeWithCells/>'
                   f'<x:Anchor>{col + 1}, 15, {row}, 2, {col + 4}, 15, {row + 5}, 16</x:Anchor>'
                   f'<x:AutoFill>False</x:AutoFill><x:Row>{row}</x:Row><x:Column>{col}</x:Column>'
                   '</x:ClientData></v:shape>')
    out.append("</xml>")
    return "".join(out)


def build_workbook(doc, style_key, path):
    styles = Styles(doc["formats"], doc["colours"])
    strings = SharedStrings()
    parts = {}
    sheet_names, defined_names = [], []
    content_overrides = []
    for index, sheet in enumerate(doc["sheets"]):
        number = index + 1
        xml, comments, filter_ref, width = build_sheet(sheet, style_key, index, doc, styles, strings)
        parts[f"xl/worksheets/sheet{number}.xml"] = xml
        content_overrides.append((f"/xl/worksheets/sheet{number}.xml",
                                  "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"))
        sheet_names.append(sheet["name"])
        first, last = filter_ref.split(":")
        absolute = lambda ref: "$" + ref.rstrip("0123456789") + "$" + ref.lstrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        defined_names.append(f'<definedName name="_xlnm._FilterDatabase" localSheetId="{index}" hidden="1">'
                             f"'{escape(sheet['name'])}'!{absolute(first)}:{absolute(last)}</definedName>")
        if comments:
            parts[f"xl/comments{number}.xml"] = comments_xml(comments)
            parts[f"xl/drawings/vmlDrawing{number}.vml"] = vml_xml(comments)
            parts[f"xl/worksheets/_rels/sheet{number}.xml.rels"] = (
                f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
                f'<Relationship Id="rId1" Type="{DOC_REL}/vmlDrawing" Target="../drawings/vmlDrawing{number}.vml"/>'
                f'<Relationship Id="rId2" Type="{DOC_REL}/comments" Target="../comments{number}.xml"/>'
                "</Relationships>")
            content_overrides.append((f"/xl/comments{number}.xml",
                                      "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"))

    sheets_xml = "".join(f'<sheet name="{attr(name)}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                         for i, name in enumerate(sheet_names))
    parts["xl/workbook.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
        '<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="19200" windowHeight="11000" activeTab="0"/>'
        f"</bookViews><sheets>{sheets_xml}</sheets><definedNames>{''.join(defined_names)}</definedNames>"
        '<calcPr calcId="191029"/></workbook>')
    count = len(sheet_names)
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{DOC_REL}/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
                   for i in range(count))
    rels += f'<Relationship Id="rId{count + 1}" Type="{DOC_REL}/styles" Target="styles.xml"/>'
    rels += f'<Relationship Id="rId{count + 2}" Type="{DOC_REL}/sharedStrings" Target="sharedStrings.xml"/>'
    parts["xl/_rels/workbook.xml.rels"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">{rels}'
        "</Relationships>")
    parts["xl/styles.xml"] = styles.xml()
    parts["xl/sharedStrings.xml"] = strings.xml()
    parts["_rels/.rels"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
        f'<Relationship Id="rId1" Type="{DOC_REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    overrides = "".join(f'<Override PartName="{name}" ContentType="{kind}"/>' for name, kind in content_overrides)
    parts["[Content_Types].xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/styles.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        f"{overrides}</Types>")

    order = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"]
    order += sorted(name for name in parts if name not in order)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in order:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, parts[name].encode("utf-8"))


def write_embedded(doc, out_dir, cpp_path):
    out = ["// Generated by resources/workbooks/build_templates.py; do not edit.",
           '#include "generation/import_templates.h"', "", "namespace tabrivo::generation::detail {", ""]
    entries = []
    for key, style_text in doc["styles"].items():
        data = open(f"{out_dir}/{key}.xlsx", "rb").read()
        body = ",".join(str(b) for b in data)
        out.append(f"static const unsigned char k_{key}[{len(data)}] = {{{body}}};")
        entries.append(f'    {{"{style_text}", {{k_{key}, {len(data)}}}}},')
    out.append("")
    out.append("const EmbeddedTemplate kEmbeddedTemplates[kTemplateCount] = {")
    out.extend(entries)
    out.append("};")
    out.append("")
    out.append("}  // namespace tabrivo::generation::detail")
    with open(cpp_path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(out) + "\n")


def main():
    description, out_dir, cpp_path = sys.argv[1:4]
    with open(description, encoding="utf-8") as handle:
        doc = json.load(handle)
    for key in doc["styles"]:
        build_workbook(doc, key, f"{out_dir}/{key}.xlsx")
    write_embedded(doc, out_dir, cpp_path)


if __name__ == "__main__":
    main()
