// The cached sheet's rows give every cell exactly as the SheetGrid JSON of
// the same cells reads back, so the mapping and the cleaning see the same
// texts whichever source they read.
#include "intake/cell_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/json_document.h"
#include "common/text.h"
#include "visited_cells.h"

namespace tabrivo::intake {
namespace {

using testing::visited_cells;

// One cell of each kind and edge, row by row; the used range starts at row
// 3, column C, and some rows are short or missing.
SheetCells fixture() {
  SheetCells sheet;
  // The readers refuse a text that is no UTF-8 (add_text); one is put in
  // directly all the same, since the rows must never hand such bytes on.
  const auto text = [&sheet](std::uint32_t column, CellKind kind, std::string value) {
    if (common::is_valid_utf8(value)) return Cell::text(column, kind, sheet.add_text(std::move(value)));
    sheet.texts.push_back(std::move(value));
    return Cell::text(column, kind, static_cast<std::uint32_t>(sheet.shared_count() + sheet.texts.size() - 1));
  };
  const auto add_row = [&sheet](std::uint32_t row, const std::vector<Cell>& cells) {
    sheet.begin_row(row);
    for (const auto& cell : cells) sheet.cells.push_back(cell);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  add_row(2, {text(2, CellKind::Text, "科目"), text(3, CellKind::Text, "a\"b\\c\n"), text(4, CellKind::Text, "bad\xff!"),
              text(5, CellKind::IsoText, "2023-01-05T00:00:00"), text(6, CellKind::Text, "\x01")});
  add_row(3, {Cell::number(2, CellKind::Number, 1001), Cell::number(3, CellKind::Number, -5),
              Cell::number(4, CellKind::Number, 1234.56), Cell::number(5, CellKind::Number, 1e16),
              Cell::number(6, CellKind::Number, -0.0)});
  add_row(4, {Cell::number(2, CellKind::Number, 1e19), Cell::number(3, CellKind::Number, -9.3e18),
              Cell::number(4, CellKind::Number, 9.2e18), Cell::number(5, CellKind::Number, 0.1 + 0.2),
              Cell::number(6, CellKind::Number, 1.5e-7)});
  add_row(5, {Cell::number(2, CellKind::Number, nan), Cell::number(3, CellKind::Number, inf),
              Cell::boolean(4, true), Cell::boolean(5, false), Cell::number(6, CellKind::Number, 3.0)});
  add_row(6, {Cell::number(2, CellKind::Date, 45000.75), Cell::number(3, CellKind::Date, 0),
              Cell::number(4, CellKind::Date, 1e300), Cell::number(5, CellKind::Duration, 1.5),
              Cell::number(6, CellKind::Duration, nan)});
  add_row(7, {text(2, CellKind::Error, "#DIV/0!"), text(3, CellKind::Error, "#\xfe")});  // a short row
  // Row 8 holds nothing; row 9 is listed in two pieces, the later cell of
  // column D replacing the earlier.
  add_row(9, {Cell::number(3, CellKind::Number, 1)});
  sheet.rows.push_back({9, static_cast<std::uint32_t>(sheet.cells.size())});
  sheet.cells.push_back(Cell::number(3, CellKind::Number, 2));
  sheet.cells.push_back(Cell::number(6, CellKind::Number, 7));
  // A row listed before the ones above it.
  add_row(1, {Cell::number(4, CellKind::Number, 42)});
  return sheet;
}

TEST(CellRows, GiveEveryCellAsTheSheetGridJsonReadsBack) {
  const SheetCells sheet = fixture();
  const GridLayout layout = grid_layout(sheet);
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    const auto document = common::JsonDocument::parse(write_sheet_grid_json(sheet, layout, date1904));
    const common::JsonGridRows from_json(document->root().get_array().value());
    const CellRows from_cells(sheet, layout, date1904);

    ASSERT_EQ(from_cells.row_count(), from_json.row_count());
    ASSERT_EQ(from_cells.row_count(), 9U);  // sheet rows 2 to 10
    for (std::size_t row = 0; row < from_json.row_count(); ++row) {
      EXPECT_EQ(from_cells.row_width(row), from_json.row_width(row)) << row;
    }
    EXPECT_EQ(from_cells.row_width(9), std::nullopt);

    struct Case {
      const char* name;
      std::size_t first;
      std::size_t end;
      std::vector<std::size_t> columns;
    };
    const Case kCases[] = {
        {"every cell", 0, 9, {0, 1, 2, 3, 4}},
        {"some columns of some rows", 2, 5, {1, 4}},
        {"past the last row", 7, 100, {0, 2}},
        {"a column past the range", 0, 9, {4, 5}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(visited_cells(from_cells, c.first, c.end, c.columns), visited_cells(from_json, c.first, c.end, c.columns));
    }
  }
  // A few cells spelled out, so that both sources agreeing on a wrong value
  // would still show.
  const CellRows rows(sheet, layout, false);
  const auto cells = visited_cells(rows, 0, 9, {0, 1, 2, 3, 4});
  for (const std::string expected :
       {"1,2=text:bad\xEF\xBF\xBD!", "2,0=integer:1001", "2,4=integer:0", "3,0=number:1e+19",
        "3,2=number:9.2e+18", "4,0=empty", "4,2=true", "5,0=text:2023-03-15", "5,2=text:1e+300",
        "5,3=text:1.5", "5,4=text:null", "6,1=text:Error: #\xEF\xBF\xBD", "6,2=empty", "7,0=empty",
        "8,1=integer:2", "0,2=integer:42"}) {
    EXPECT_NE(std::find(cells.begin(), cells.end(), expected), cells.end()) << expected;
  }
  const CellRows rows1904(sheet, layout, true);
  const auto cells1904 = visited_cells(rows1904, 5, 6, {0});
  EXPECT_EQ(cells1904, std::vector<std::string>{"5,0=text:2027-03-16"});
}

TEST(CellRows, EmptySheetHasNoRows) {
  const SheetCells sheet;
  const GridLayout layout = grid_layout(sheet);
  const CellRows rows(sheet, layout, false);
  EXPECT_EQ(rows.row_count(), 0U);
  EXPECT_TRUE(visited_cells(rows, 0, 5, {0}).empty());
}

}  // namespace
}  // namespace tabrivo::intake
