/*
 * Checks how JSON cells become text, first one cell at a time through cell_text and then as a
 * table of chosen columns through decode_grid_columns. The expected texts settle which kinds of
 * cell keep their value and which turn into an empty text, and the grid test ties the row and
 * column bounds to that.
 */
#include "cleaning/grid_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json_document.h"
#include "table/table.h"

namespace tabrivo::cleaning {
namespace {

struct CellCase {
  std::string_view json;
  std::string_view text;
};

TEST(GridColumns, WritesEachCellValueAsText) {
  // The largest signed 64-bit integer keeps all its digits, while one more is written as a
  // floating-point value, 9.223372036854776e18. Arrays and objects give an empty text, just as
  // null does.
  constexpr CellCase kCases[] = {
      {R"("  科目 ")", "  科目 "},
      {"1001", "1001"},
      {"-5", "-5"},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", "9.223372036854776e18"},
      {"1234.56", "1234.56"},
      {"2.0", "2.0"},
      {"1e21", "1e21"},
      {"1e-7", "1e-7"},
      {"true", "true"},
      {"false", "false"},
      {"null", ""},  // an empty cell, never the word
      {"[1,2]", ""},
      {R"({"a":1})", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    const auto document = common::JsonDocument::parse(c.json);
    std::string scratch;
    EXPECT_EQ(cell_text(common::grid_cell(document->root()), scratch), c.text);
  }
}

TEST(GridColumns, DecodesTheChosenColumnsOfARowRange) {
  const auto document = common::JsonDocument::parse(
      R"([["a0","b0","c0"],["a1",1,"c1"],["a2",null,"c2","d2"],["a3",true,"c3"]])");
  const common::JsonGridRows grid(document->root().get_array().value());
  // The width comes from the first row, so the fourth cell "d2" of the third row does not raise
  // the column count above 3.
  const GridShape shape = check_grid_shape(grid);
  EXPECT_EQ(shape.row_count, 4U);
  EXPECT_EQ(shape.column_count, 3U);

  const std::size_t positions[] = {1, 2};
  const std::string names[] = {"B", "C"};
  // The row range is half open and counts from 0: 1 to 3 takes the rows a1 and a2 and leaves out
  // a3. The names pair with the positions by index, so position 1 becomes B.
  const table::Table table(decode_grid_columns(grid, positions, names, 1, 3));
  ASSERT_EQ(table.row_count(), 2U);
  EXPECT_EQ(table.column("B").text(0), "1");
  EXPECT_EQ(table.column("B").text(1), "");
  EXPECT_EQ(table.column("C").text(1), "c2");
}

}  // namespace
}  // namespace tabrivo::cleaning
