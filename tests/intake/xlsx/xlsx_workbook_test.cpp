// The .xlsx reader end to end: packages built from raw XML parts, read to
// SheetGrid text.
#include <gtest/gtest.h>

#include "intake/sheet_grid.h"
#include "intake/workbook.h"
#include "xlsx_builder.h"

namespace tabrivo::intake {
namespace {

using testing::XlsxBuilder;

// Builds .xlsx packages from raw XML parts, opens them from memory and checks the grids as JSON
// text. Most tests start from styled(), which supplies the style and shared string tables that the
// cells point into through s and t="s", then add sheets and compare the result of grid_of. Damaged
// packages go through open or open_workbook_bytes directly, because there it matters whether
// opening or reading the sheet throws.
std::unique_ptr<Workbook> open(const XlsxBuilder& builder) {
  return open_workbook_bytes(builder.build());
}

// Builds and opens the package anew on each call. A name that matches no sheet gives "missing",
// which no grid text equals, while read errors pass through as exceptions.
std::string grid_of(const XlsxBuilder& builder, std::string_view sheet = "Sheet1") {
  auto workbook = open(builder);
  const auto cells = workbook->read_sheet(sheet);
  if (!cells) return "missing";
  return write_sheet_grid_json(*cells, workbook->date1904());
}

// Styles: 0 general, 1 built-in date (14), 2 built-in elapsed time (46),
// 3 custom date code, 4 custom elapsed code, 5 custom number code with quoted letters,
// 6 built-in date-time (22), 7 a Chinese locale date (31).
XlsxBuilder styled() {
  XlsxBuilder builder;
  // A cell's s attribute is the position of an xf in the second list, and that xf's numFmtId leads
  // to a code in the first list or to a built-in format. s="3" takes the fourth xf, id 164, the
  // custom date. Add new xf entries at the end, or the s values in the tests shift.
  builder.styles(
      R"(<numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
      R"(<numFmt numFmtId="165" formatCode="[h]:mm"/>)"
      R"(<numFmt numFmtId="166" formatCode="#,##0.00&quot;days&quot;"/>)",
      R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="46"/><xf numFmtId="164"/>)"
      R"(<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="22"/><xf numFmtId="31"/>)");
  // Cells refer to these strings by position, from 0 to 3. String 1 has two runs to be joined and
  // a phonetic run to be left out, string 2 is padded with U+3000 and U+00A0 as well as spaces,
  // and string 3 holds an escaped carriage return.
  builder.shared_strings(
      "<si><t>plain</t></si>"
      "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
      "<si><t xml:space=\"preserve\">\u3000 padded\u00a0 </t></si>"
      "<si><t>line_x000D_break</t></si>");
  return builder;
}

TEST(XlsxReader, ConvertsEveryCellKind) {
  struct Case {
    std::string_view cell_xml;  // one cell at A1
    std::string_view expected;  // its grid
    std::string_view why;
  };
  // Serials count from 1899-12-30, so 1 gives 1899-12-31 and 61 gives 1900-03-01. Date formats
  // drop the fraction: 45000.7708 is half past six in the evening, yet only the day remains.
  // Elapsed times stay numbers but come out as text, so 2.0 becomes "2". Style 99 lies past the
  // eight entries, and its cell is read as a plain number.
  const Case cases[] = {
      {R"(<c r="A1"><v>1</v></c>)", "[[1]]", "integer"},
      {R"(<c r="A1" t="n"><v>2.5</v></c>)", "[[2.5]]", "floating-point number"},
      {R"(<c r="A1"><v>-1.0E+3</v></c>)", "[[-1000]]", "exponent form of an integer"},
      {R"(<c r="A1" t="s"><v>0</v></c>)", R"([["plain"]])", "shared string"},
      {R"(<c r="A1" t="s"><v>1</v></c>)", R"([["rich text"]])", "rich runs joined, phonetic run skipped"},
      {R"(<c r="A1" t="s"><v>2</v></c>)", R"([["padded"]])", "ideographic and no-break spaces trimmed"},
      {R"(<c r="A1" t="s"><v>3</v></c>)", R"([["line\rbreak"]])", "_xHHHH_ escape decoded"},
      {R"(<c r="A1" t="inlineStr"><is><t>  abc </t></is></c>)", R"([["abc"]])", "inline string trimmed"},
      {R"(<c r="A1" t="inlineStr"><is><r><t>a</t></r><r><t>b &amp; c</t></r></is></c>)", R"([["ab & c"]])",
       "inline rich string"},
      {R"(<c r="A1" t="str"><f>A2&amp;"x"</f><v> x y </v></c>)", R"([["x y"]])", "formula string result"},
      {R"(<c r="A1" t="b"><v>1</v></c>)", "[[true]]", "boolean true"},
      {R"(<c r="A1" t="b"><v>0</v></c>)", "[[false]]", "boolean false"},
      {R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)", R"([["Error: #DIV/0!"]])", "error value"},
      {R"(<c r="A1" t="e"><v>#N/A</v></c>)", R"([["Error: #N/A"]])", "not available"},
      {R"(<c r="A1" t="e"><v>#GETTING_DATA</v></c>)", R"([["Error: #DATA!"]])", "getting-data state"},
      {R"(<c r="A1" s="1"><v>45000</v></c>)", R"([["2023-03-15"]])", "built-in date format"},
      {R"(<c r="A1" s="6"><v>45000.770833333336</v></c>)", R"([["2023-03-15"]])", "date-time drops the time"},
      {R"(<c r="A1" s="3"><v>61</v></c>)", R"([["1900-03-01"]])", "custom date code with quoted CJK text"},
      {R"(<c r="A1" s="7"><v>1</v></c>)", R"([["1899-12-31"]])", "locale date format; serial 1 by the rule"},
      {R"(<c r="A1" s="2"><v>1.5</v></c>)", R"([["1.5"]])", "built-in elapsed time"},
      {R"(<c r="A1" s="4"><v>2.0</v></c>)", R"([["2"]])", "custom elapsed time, shortest form"},
      {R"(<c r="A1" s="5"><v>45000</v></c>)", "[[45000]]", "letters inside quotes do not make a date"},
      {R"(<c r="A1" s="99"><v>7</v></c>)", "[[7]]", "style index out of range is a number"},
      {R"(<c r="A1" t="d"><v> 2023-03-15T18:30:00 </v></c>)", R"([["2023-03-15T18:30:00"]])", "ISO date text"},
      {R"(<c r="A1" t="s"/>)", "[]", "formatting only: no value, empty sheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // styled() runs again for each case, so every package holds one sheet with one cell.
    EXPECT_EQ(grid_of(styled().sheet("Sheet1", "<row r=\"1\">" + std::string(c.cell_xml) + "</row>")), c.expected);
  }
}

TEST(XlsxReader, ReadsTheThreeRowExample) {
  XlsxBuilder builder = styled();
  // C2 has a style but no value. It appears as null because C1 and C3 keep column C in the range.
  builder.sheet("Sheet1",
                R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2.5</v></c>)"
                R"(<c r="C1" t="inlineStr"><is><t xml:space="preserve">  abc </t></is></c></row>)"
                R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" s="1"><v>45000</v></c><c r="C2" s="1"/></row>)"
                R"(<row r="3"><c r="A3" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="B3" t="inlineStr"><is><t>x</t></is></c>)"
                R"(<c r="C3"><v>7</v></c></row>)");
  EXPECT_EQ(grid_of(builder), R"([[1,2.5,"abc"],[true,"2023-03-15",null],["Error: #DIV/0!","x",7]])");
}

TEST(XlsxReader, UsedRangeIsTheBoundingBoxOfValues) {
  struct Case {
    std::string_view sheet_data;
    std::string_view expected;
    std::string_view why;
  };
  // In the first case the values at C3 and B5 span rows 3 to 5 and columns B to C, so the grid has
  // three rows of two and row 4 is all null. In the third case a row without r follows row 1 as
  // row 2, and the cell after C2 becomes D2.
  const Case cases[] = {
      {R"(<row r="3"><c r="C3"><v>1</v></c></row><row r="5"><c r="B5"><v>2</v></c></row>)",
       "[[null,1],[null,null],[2,null]]", "starts at the first used row and column; gap row is nulls"},
      {R"(<row r="1"><c r="A1" s="1"/><c r="B1"><v>1</v></c><c r="Z1" s="2"/></row><row r="9" s="1"/>)", "[[1]]",
       "style-only cells and rows do not widen the range"},
      {R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)",
       "[[1,2,null,null],[null,null,3,4]]", "cells and rows without r follow the one before"},
      {R"(<row r="2"><c r="B2"><v>2</v></c><c r="A2"><v>1</v></c></row><row r="1"><c r="A1"><v>0</v></c></row>)",
       "[[0,null],[1,2]]", "rows and cells out of order are placed by reference"},
      {"", "[]", "empty sheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(grid_of(styled().sheet("Sheet1", std::string(c.sheet_data))), c.expected);
  }
}

TEST(XlsxReader, ListsSheetsInWorkbookOrderAndFindsThemByExactName) {
  XlsxBuilder builder;
  // The names are not sorted and each sheet holds its own number, so a wrong order or a mixed-up
  // sheet shows. The third name contains & and <, which must come back as plain characters.
  builder.sheet("Sheet2", R"(<row r="1"><c r="A1"><v>2</v></c></row>)")
      .sheet("Sheet1", R"(<row r="1"><c r="A1"><v>1</v></c></row>)")
      .sheet("科目余额表 & <x>", R"(<row r="1"><c r="A1"><v>3</v></c></row>)");
  auto workbook = open(builder);
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"Sheet2", "Sheet1", "科目余额表 & <x>"}));
  EXPECT_EQ(grid_of(builder, "Sheet1"), "[[1]]");
  EXPECT_EQ(grid_of(builder, "科目余额表 & <x>"), "[[3]]");
  // Names are compared with case, so the lower-case form finds nothing.
  EXPECT_EQ(grid_of(builder, "sheet1"), "missing");
}

TEST(XlsxReader, Date1904SystemShiftsSerials) {
  XlsxBuilder builder = styled();
  // The same day is 1462 lower in the 1904 system: 45000 - 1462 = 43538.
  builder.date1904().sheet("Sheet1", R"(<row r="1"><c r="A1" s="1"><v>43538</v></c></row>)");
  EXPECT_EQ(grid_of(builder), R"([["2023-03-15"]])");
}

TEST(XlsxReader, AcceptsPrefixedNamesCommentsAndEntities) {
  XlsxBuilder builder;
  // Supplies the complete document, since the prefix has to be on the worksheet element too. The
  // comment holds a false sheetData start that must be skipped, the two character references, one
  // hexadecimal and one decimal, decode to 中文, and the CDATA text 12 must still be read as a
  // number.
  builder.sheet_document(
      "Sheet1",
      R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<x:sheetPr codeName="a&gt;b"/><!-- <sheetData> in a comment --><x:sheetData>)"
      R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>&lt;&#x4E2D;&#25991;&gt;</x:t></x:is></x:c>)"
      R"(<x:c r="B1"><x:v><![CDATA[12]]></x:v></x:c></x:row></x:sheetData></x:worksheet>)");
  EXPECT_EQ(grid_of(builder), R"([["<中文>",12]])");
}

}  // namespace
}  // namespace tabrivo::intake

namespace tabrivo::intake {
namespace {

TEST(XlsxReader, SheetLargerThanOneInflateBlockKeepsEveryRow) {
  // About 3 MB of sheet XML, so rows are cut at block boundaries; the
  // prefixed names check that the cut finds prefixed row starts too.
  constexpr int kRows = 25'001;
  std::string data;
  std::string expected = "[";
  for (int row = 1; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    data += "<x:row r=\"" + r + "\"><x:c r=\"A" + r + "\"><x:v>" + r + "</x:v></x:c><x:c r=\"B" + r +
            "\" t=\"inlineStr\"><x:is><x:t>" + std::string(100, 'x') + r + "</x:t></x:is></x:c></x:row>\n";
    // The row number stands in column A and again at the end of column B, so a row that is lost,
    // repeated or joined wrongly at a block boundary changes the text.
    expected += (row == 1 ? "[" : ",[") + r + ",\"" + std::string(100, 'x') + r + "\"]";
  }
  expected += "]";
  testing::XlsxBuilder builder;
  builder.sheet_document("Sheet1", "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<x:sheetData>" + data + "</x:sheetData></x:worksheet>");
  EXPECT_EQ(grid_of(builder), expected);

  // The same sheet cut short: the read fails rather than returning part of it.
  testing::XlsxBuilder truncated;
  truncated.sheet_document("Sheet1", "<worksheet><sheetData>" + data.substr(0, data.size() / 2));
  // Opening still succeeds, since only the sheet part is damaged; the error belongs to read_sheet.
  auto workbook = open(truncated);
  EXPECT_THROW(workbook->read_sheet("Sheet1"), SheetReadError);
}

}  // namespace
}  // namespace tabrivo::intake

namespace tabrivo::intake {
namespace {

TEST(XlsxReader, BadPackagesFailSafely) {
  // The declaration defines lol2 as four uses of lol, so expanding it would multiply the text. It
  // is put in front of a workbook part and a sheet part, and both must be refused.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>";

  // Open failures: the workbook part itself is bad.
  {
    testing::ZipBuilder zip;
    zip.add("xl/workbook.xml", laughs + "<workbook><sheets><sheet name=\"&lol2;\" r:id=\"rId1\"/></sheets></workbook>");
    EXPECT_THROW(open_workbook_bytes(zip.build()), WorkbookOpenError);
  }
  {
    testing::ZipBuilder zip;
    // The archive itself is readable but has no xl/workbook.xml.
    zip.add("xl/other.xml", "<x/>");
    EXPECT_THROW(open_workbook_bytes(zip.build()), WorkbookOpenError);
  }
  {
    testing::ZipBuilder zip;
    // The XML ends inside the sheet tag, so a name has been read but the element is not complete.
    zip.add("xl/workbook.xml", "<workbook><sheets><sheet name=\"a\"");
    EXPECT_THROW(open_workbook_bytes(zip.build()), WorkbookOpenError);
  }

  // Sheet failures: the workbook opens, the sheet's data is bad.
  struct Case {
    XlsxBuilder builder;
    std::string_view why;
  };
  // Shared strings and styles are damaged here, yet the error is expected from reading the sheet.
  // In the first case lol2 is used without its declaration. In the last the xf is never closed,
  // and the read must fail although the cell names no style.
  const Case cases[] = {
      {XlsxBuilder().sheet("Sheet1", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
           .shared_strings("<si><t>&lol2;</t></si>"),
       "shared strings with an undeclared entity"},
      {XlsxBuilder().sheet_document("Sheet1", laughs + "<worksheet><sheetData/></worksheet>"),
       "sheet with a DTD"},
      {XlsxBuilder().sheet("Sheet1", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").styles("", "<xf numFmtId=\"14\">"),
       "malformed styles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // This call stands outside EXPECT_THROW, so an exception from opening the package fails the
    // test.
    auto workbook = open(c.builder);
    EXPECT_THROW(workbook->read_sheet("Sheet1"), SheetReadError);
  }

  // A sheet whose relationship names no part.
  testing::ZipBuilder broken;
  // The package holds nothing but the workbook part, so rId9 leads nowhere. The sheet name is
  // still listed, because it comes from this part, and only reading the sheet fails.
  broken.add("xl/workbook.xml",
             "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Sheet1\" r:id=\"rId9\"/></sheets></workbook>");
  auto workbook = open_workbook_bytes(broken.build());
  EXPECT_EQ(workbook->sheet_names(), std::vector<std::string>{"Sheet1"});
  EXPECT_THROW(workbook->read_sheet("Sheet1"), SheetReadError);
}

}  // namespace
}  // namespace tabrivo::intake
