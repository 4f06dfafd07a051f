// Bad sheet XML: each case ends in SheetReadError, quickly; and where sheet
// XML read in pieces may be cut.
#include "intake/xlsx/sheet_scanner.h"

#include <gtest/gtest.h>

#include "intake/workbook.h"

namespace tabrivo::intake::xlsx {
namespace {

// Feeds damaged sheet XML to scan_sheet, which must throw SheetReadError, and text fragments to
// row_start_cut, which must return the offset of the last real row start. This helper adds the
// closing tags, so cases that end too early write their XML out in full instead.
std::string sheet(std::string_view data) {
  return "<worksheet><sheetData>" + std::string(data) + "</sheetData></worksheet>";
}

TEST(SheetScanner, RefusesCorruptSheetData) {
  // With two shared strings, index 2 is the first one out of range. The style list is empty, so no
  // case depends on a cell format.
  const std::vector<std::string> shared = {"a", "b"};
  const std::vector<CellKind> styles;
  struct Case {
    std::string xml;
    std::string_view why;
  };
  // The position cases sit just past the limits: XFD is column 16384 and XFE the next one, and row
  // 1048577 follows the last row, 1048576.
  const Case cases[] = {
      {"<!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>", "document type declaration"},
      {sheet(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)"), "shared string index out of range"},
      {sheet(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)"), "negative shared string index"},
      {sheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), "column beyond XFD"},
      {sheet(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"), "row beyond the sheet"},
      {sheet(R"(<row r="99999999999999"><c><v>1</v></c></row>)"), "absurd row number"},
      {sheet(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"), "reference without letters"},
      {sheet(R"(<row r="1"><c r="A1"><v>12abc</v></c></row>)"), "number that does not read"},
      {sheet(R"(<row r="1"><c r="A1" t="q"><v>1</v></c></row>)"), "unknown cell type"},
      {"<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>", "truncated inside a cell"},
      {"<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s", "truncated inside a tag"},
      {"<worksheet><sheetData><row r=\"1\">", "sheetData never closed"},
      {sheet(R"(<row r="1"><c r="A1"><v>1<!-- no end </v></c></row>)"), "unterminated comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(scan_sheet(c.xml, shared, styles), SheetReadError);
  }
}

TEST(SheetScanner, WideRowWithoutReferencesStopsAtTheLastColumn) {
  std::string row = "<row r=\"1\">";
  // Cells without a reference still move the implied column on, even when empty. The loop writes
  // kMaxColumns + 1 of them, so the cell with a value comes after the last column allowed.
  for (std::uint32_t idx = 0; idx <= kMaxColumns; ++idx) row += "<c/>";
  row += "<c><v>1</v></c></row>";
  EXPECT_THROW(scan_sheet(sheet(row), {}, {}), SheetReadError);
}

// A piece is cut only where a real row starts: never inside a comment,
// CDATA section or processing instruction, whatever they hold.
TEST(SheetScanner, RowStartCutSkipsRowsInsideMarkup) {
  // One real row at offset 0, then an open comment with 20000 false ones. A search that went over
  // the comment again for each of them would take quadratic time.
  std::string many_rows_in_a_comment = "<row r=\"1\"/><!--";
  for (int row = 0; row < 20000; ++row) many_rows_in_a_comment += "<row r=\"2\"/>";
  const std::size_t npos = std::string_view::npos;
  const struct {
    std::string text;
    std::string_view row;
    std::size_t from;
    // Byte offset of the last real row start at or after from, or npos if there is none. The text
    // <row r="1"/> is 12 bytes long, so a second row behind it starts at 12. An unfinished name
    // such as <row at the end does not count, since it could still become <rows.
    std::size_t cut;
    std::string_view why;
  } cases[] = {
      {"<row r=\"1\"/><row r=\"2\"/>", "row", 0, 12, "the last of two rows"},
      {"<x:row r=\"1\"/><x:rows/>", "row", 0, 0, "a prefixed row, not a longer name"},
      {"<Row/><Row>", "Row", 0, 6, "SpreadsheetML rows"},
      {"<row/><!-- <row/> -->", "row", 0, 0, "a row inside a closed comment"},
      {"<row/><!-- <row/>", "row", 0, 0, "a row inside a comment still open"},
      {"<row/><![CDATA[ <row/> ]]><?pi <row/>", "row", 0, 0, "rows inside CDATA and an open instruction"},
      {"<!-- a --><row/>", "row", 0, 10, "a row after a closed comment"},
      {"<row/><row", "row", 0, 0, "a name not yet complete"},
      {"<row/><row/>", "row", 7, npos, "nothing at or after from"},
      {many_rows_in_a_comment, "row", 0, 0, "thousands of rows inside an open comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The call takes from before the row name, the reverse of their order in the table.
    EXPECT_EQ(row_start_cut(c.text, c.from, c.row), c.cut);
  }
}

}  // namespace
}  // namespace tabrivo::intake::xlsx
