/*
 * Checks how sheet cells become JSON text: dates, numbers and strings through the detail helpers,
 * then whole sheets through write_sheet_grid_json. Sheets are built by hand, begin_row opening the
 * row that the cells pushed after it belong to. Output covers the used range alone, and a range
 * too large or too sparse ends in SheetReadError.
 */
#include "intake/sheet_grid.h"
#include "intake/read_failure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tabrivo::intake {
namespace {

TEST(SheetGrid, DateTextFollowsTheSerialRule) {
  struct Case {
    double serial;
    std::string_view expected;
  };
  // Serials count days from 1899-12-30 without the 29 February 1900 that spreadsheets invent, so
  // 60 is 1900-02-28 and 61 the next day. The late time in 45000.999999 does not round up.
  const Case cases[] = {
      {45000, "2023-03-15"}, {45000.75, "2023-03-15"}, {45000.999999, "2023-03-15"}, {61, "1900-03-01"},
      {60, "1900-02-28"},    {1, "1899-12-31"},        {0.5, "1899-12-31"},         {0, "1899-12-30"},
      {2958465, "9999-12-31"}, {367, "1901-01-01"}, {-690000, "0010-11-03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(detail::date_text(c.serial), c.expected);
  }
  // Far outside the calendar a date-formatted number keeps its own text.
  EXPECT_EQ(detail::date_text(1e300), "1e+300");
  EXPECT_EQ(detail::date_text(2958466), "2958466");
  EXPECT_EQ(detail::date_text(-690001), "-690001");
}

TEST(SheetGrid, NumbersAndStringsAreWrittenAsJson) {
  struct NumberCase {
    double value;
    std::string_view expected;
  };
  // The sum 0.1 + 0.2 needs all 17 digits to read back as the same double; NaN becomes null
  // because JSON has no literal for it.
  const NumberCase numbers[] = {{1, "1"}, {2.5, "2.5"}, {-0.1, "-0.1"}, {1e16, "10000000000000000"}, {-0.0, "0"}, {1e21, "1e+21"}, {1.5e-7, "1.5e-07"}, {0.1 + 0.2, "0.30000000000000004"},
                                {std::nan(""), "null"}};
  for (const auto& c : numbers) {
    std::string out;
    detail::append_number(out, c.value);
    EXPECT_EQ(out, c.expected);
  }
  struct StringCase {
    std::string_view text;
    std::string_view expected;
  };
  const StringCase strings[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\x01", R"("\n\t\u0001")"},
      {"中文", "\"中文\""},
      {"bad\xff", "\"bad\xEF\xBF\xBD\""},
  };
  for (const auto& c : strings) {
    std::string out;
    detail::append_json_string(out, c.text);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(SheetGrid, ChunksJoinInSheetOrder) {
  SheetCells sheet;
  constexpr std::uint32_t kRows = 25'001;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    // Data starts at row index 3 and column 1, yet the expected text has no leading rows or nulls.
    sheet.begin_row(row + 3);
    sheet.cells.push_back(Cell::number(1, CellKind::Number, row));
  }
  const std::string grid = write_sheet_grid_json(sheet, false);
  std::string expected = "[";
  for (std::uint32_t row = 0; row < kRows; ++row) {
    if (row != 0) expected += ',';
    expected += "[" + std::to_string(row) + "]";
  }
  expected += "]";
  EXPECT_EQ(grid, expected);
}

TEST(SheetGrid, LaterCellOfAPositionWinsAndHugeRangesAreRefused) {
  SheetCells sheet;
  sheet.begin_row(0);
  sheet.cells.push_back(Cell::number(0, CellKind::Number, 1));
  sheet.cells.push_back(Cell::number(0, CellKind::Number, 2));
  EXPECT_EQ(write_sheet_grid_json(sheet, false), "[[2]]");

  // The cells in row 0 are still there, so this one corner cell stretches the used range over the
  // whole grid.
  sheet.begin_row(kMaxRows - 1);
  sheet.cells.push_back(Cell::number(kMaxColumns - 1, CellKind::Number, 3));
  EXPECT_THROW(write_sheet_grid_json(sheet, false), SheetReadError);
}

TEST(SheetGrid, AUsedRangeFarLargerThanItsValuesIsRefusedAsSparse) {
  struct Case {
    std::uint32_t last_row;
    std::uint32_t last_column;
    std::uint32_t filled_rows;  // rows 0.. holding one value in column 0
    bool refused;
    std::string_view why;
  };
  // Third case: 20,000 x 100 is 2,000,000 positions, and one value in 64 would be 31,250, but 625
  // rows plus the corner give 626. Last case: 1,280,000 positions need 20,000 and hold 40,001.
  const Case cases[] = {
      {2999, kMaxColumns - 1, 1, true, "A1 and XFD3000: 49 million positions for two values"},
      {999, 999, 1, false, "a million positions are never refused"},
      {19'999, 99, 40'000 / 64, true, "two million positions, under one value in 64"},
      {39'999, 31, 40'000, false, "1.28 million positions with a value in every row of 32 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SheetCells sheet;
    for (std::uint32_t row = 0; row < c.filled_rows; ++row) {
      sheet.begin_row(row);
      sheet.cells.push_back(Cell::number(0, CellKind::Number, row));
    }
    sheet.begin_row(c.last_row);
    sheet.cells.push_back(Cell::number(c.last_column, CellKind::Number, 1));
    if (c.refused) {
      // EXPECT_THROW cannot inspect the cause, hence the explicit try, with ADD_FAILURE for a call
      // that returns normally.
      try {
        write_sheet_grid_json(sheet, false);
        ADD_FAILURE() << "not refused";
      } catch (const SheetReadError& error) {
        EXPECT_EQ(error.cause(), FailureCause::SparseRange);
      }
    } else {
      EXPECT_NO_THROW(write_sheet_grid_json(sheet, false));
    }
  }
}

}  // namespace
}  // namespace tabrivo::intake
