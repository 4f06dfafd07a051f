// The derived columns read in place give the cleaning the cells it got
// from the grid written out with them as JSON.
#include "mapping/derived_rows.h"

#include <gtest/gtest.h>

#include "common/json_document.h"
#include "visited_cells.h"

namespace tabrivo::mapping {
namespace {

using testing::visited_cells;

// Reads the same table twice, once from JSON with the derived columns written in and once through
// DerivedRows over the untouched grid, and expects no difference.
TEST(DerivedRows, GiveTheCellsOfTheGridWrittenWithTheDerivedColumns) {
  const auto document = common::JsonDocument::parse(R"([["1001","现金",1.5],["2202",null,-3],[true,"",7]])");
  const auto grid = document->root().get_array().value();
  std::vector<DerivedColumn> derived(3);
  derived[0].header = {"借贷方向", kRequiredLabel, 4};
  // One value per row, in row order. The missing value and the empty text further down are both
  // included, as the two ways must treat each alike.
  derived[0].values = {"借", std::nullopt, "贷"};
  derived[1].header = {"凭证种类", kIfPresentLabel, 5};
  // One text for the whole column, so values stays empty.
  derived[1].same_text = "记";
  derived[2].header = {"会计年", kIfPresentLabel, 6};
  derived[2].values = {"2023", "", std::nullopt};

  const auto written = common::JsonDocument::parse(grid_with_derived_columns(grid, derived));
  const common::JsonGridRows from_json(written->root().get_array().value());
  const common::JsonGridRows base(grid);
  const DerivedRows in_place(base, derived);

  // The base has three columns and three are derived, so valid columns run from 0 to 5. Column 6
  // in the last case lies past the end.
  ASSERT_EQ(in_place.row_count(), 3U);
  for (std::size_t row = 0; row < 3; ++row) EXPECT_EQ(in_place.row_width(row), from_json.row_width(row));
  struct Case {
    const char* name;
    std::size_t first;
    // The row after the last one visited: 1 and 3 mean rows 1 and 2.
    std::size_t end;
    std::vector<std::size_t> columns;
  };
  const Case kCases[] = {
      {"every cell", 0, 3, {0, 1, 2, 3, 4, 5}},
      {"only derived cells", 1, 3, {3, 5}},
      {"a few of each", 0, 2, {1, 4}},
      {"none of the base", 0, 3, {4}},
      {"past the last column", 0, 3, {2, 5, 6}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visited_cells(in_place, c.first, c.end, c.columns), visited_cells(from_json, c.first, c.end, c.columns));
  }
}

}  // namespace
}  // namespace tabrivo::mapping
