/*
 * Checks typed columns on their own, without a table around them: values go in through a builder
 * or the typed factories and come back as optionals, where nullopt marks a missing value. The
 * later cases derive new columns by gathering, slicing and shifting, then join two by appending.
 * Display errors guard against reading or appending the wrong type.
 */
#include "table/column.h"

#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "table/column_builder.h"
#include "table_fixtures.h"

namespace tabrivo::table {
namespace {

using testing::MaybeText;

TEST(Column, KeepsTypedValuesAndMissingOnes) {
  TextColumnBuilder texts("名称");
  texts.append("现金");
  texts.append_missing();
  texts.append("");
  const Column text = std::move(texts).finish();
  ASSERT_EQ(text.size(), 3U);
  EXPECT_EQ(text.text(0), "现金");
  EXPECT_EQ(text.text(1), std::nullopt);
  EXPECT_EQ(text.text(2), "");  // an empty text is a value, not missing

  const std::optional<double> amounts[] = {1.5, std::nullopt};
  const Column floats = Column::floats("金额", amounts);
  EXPECT_EQ(floats.float64(0), 1.5);
  EXPECT_EQ(floats.float64(1), std::nullopt);

  const std::optional<std::int32_t> numbers[] = {7};
  EXPECT_EQ(Column::ints("编号", numbers).int32(0), 7);
}

TEST(Column, ReadingAsAnotherTypeIsAnError) {
  const Column text = testing::text_column("科目编号", {"1001"});
  EXPECT_DISPLAY_ERROR(text.float64(0), "列“科目编号”是文本列，不是小数列");
}

TEST(Column, GatherSliceShiftAndAppend) {
  const Column column = testing::text_column("c", {"a", std::nullopt, "c", "d"});

  // A gather list may repeat and reorder rows, and kNoRow yields a missing value, so the result is
  // d, missing, a, a.
  const RowIndex rows[] = {3, kNoRow, 0, 0};
  const Column gathered = column.gather(rows);
  EXPECT_EQ(gathered.text(0), "d");
  EXPECT_EQ(gathered.text(1), std::nullopt);
  EXPECT_EQ(gathered.text(3), "a");

  const Column middle = column.slice(1, 2);
  ASSERT_EQ(middle.size(), 2U);
  EXPECT_EQ(middle.text(0), std::nullopt);
  EXPECT_EQ(middle.text(1), "c");
  // A range past the end is cut to the rows there are: from row 3 of 4 only one is left, and a
  // start of 10 gives an empty column.
  EXPECT_EQ(column.slice(3, 10).size(), 1U);
  EXPECT_EQ(column.slice(10, 1).size(), 0U);

  const Column shifted = column.shifted_down();
  // The length stays 4: a missing value enters at the top and the last value, "d", drops out.
  ASSERT_EQ(shifted.size(), 4U);
  EXPECT_EQ(shifted.text(0), std::nullopt);
  EXPECT_EQ(shifted.text(1), "a");
  EXPECT_EQ(shifted.text(3), "c");
  EXPECT_EQ(Column::missing("e", ColumnType::Text, 0).shifted_down().size(), 0U);

  Column joined = middle;
  joined.append(testing::text_column("c", {"x"}));
  EXPECT_EQ(joined.size(), 3U);
  EXPECT_EQ(joined.text(2), "x");

  const std::optional<double> one[] = {1.0};
  EXPECT_DISPLAY_ERROR(joined.append(Column::floats("c", one)), "列“c”是文本列，不能接上小数列的值");
}

}  // namespace
}  // namespace tabrivo::table
