/*
 * Covers the left join at two levels: Table::left_join builds the joined table, and left_join_rows
 * yields just the paired row numbers. Both keep left rows in order, repeat one for each match and
 * pair it with nothing when its key is missing or unmatched.
 */
#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "table/table.h"
#include "table_fixtures.h"

namespace tabrivo::table {
namespace {

using testing::text_column;
using testing::texts_of;

TEST(TableJoin, KeepsEveryLeftRowAndRepeatsItPerMatch) {
  const Table details({text_column("比较", {"k1", "k2", "k3", std::nullopt}),
                       text_column("行", {"a", "b", "c", "d"})});
  const std::optional<std::int32_t> numbers[] = {1, 2, 3, 4};
  const Table keys({text_column("比较", {"k2", "k1", "k2", std::nullopt}),
                    Column::ints("编号", numbers)});

  // The right key column is left out of the result, so only its other column is added. Four left
  // rows become five because k2 occurs twice on the right.
  const Table joined = details.left_join(keys, "比较", "比较");
  EXPECT_EQ(joined.column_names(), (std::vector<std::string>{"比较", "行", "编号"}));
  EXPECT_EQ(texts_of(joined, "行"), (std::vector<std::string>{"a", "b", "b", "c", "d"}));
  const Column& number = joined.column("编号");
  EXPECT_EQ(number.int32(0), 2);  // k1 matches the second key row
  EXPECT_EQ(number.int32(1), 1);  // k2 matches rows 1 and 3, in their order
  EXPECT_EQ(number.int32(2), 3);
  EXPECT_EQ(number.int32(3), std::nullopt);  // no match
  EXPECT_EQ(number.int32(4), std::nullopt);  // a missing key matches nothing
}

TEST(TableJoin, RowPairsFollowTheListedOrderOfTheRightRows) {
  const Column left = text_column("比较", {"k1", "k2", std::nullopt, "k3"});
  const Column right = text_column("比较", {"k2", "k1", "k2", "k3"});
  // Right rows as a sorted view lists them: row 2 before row 0, row 3 left out.
  const RowIndex listed[] = {2, 1, 0};
  // k2 takes right rows 2 and 0 in listed order, not row order. k3 exists on the right only in
  // unlisted row 3, so it pairs with kNoRow.
  const JoinedRows joined = left_join_rows(left, right, listed);
  EXPECT_EQ(joined.left, (std::vector<RowIndex>{0, 1, 1, 2, 3}));
  EXPECT_EQ(joined.right, (std::vector<RowIndex>{1, 2, 0, kNoRow, kNoRow}));
}

TEST(TableJoin, RowPairsNeedTextKeys) {
  const std::optional<std::int32_t> numbers[] = {1};
  const Column text = text_column("比较", {"1"});
  const Column number = Column::ints("编号", numbers);
  const RowIndex listed[] = {0};
  // The key check applies to either side, so the number column is tried on the left and then on
  // the right.
  EXPECT_DISPLAY_ERROR(left_join_rows(number, text, listed), "列“编号”不是文本列，不能作为连接的键");
  EXPECT_DISPLAY_ERROR(left_join_rows(text, number, listed), "列“编号”不是文本列，不能作为连接的键");
}

TEST(TableJoin, ClashingColumnNamesAreAnError) {
  const Table left({text_column("key", {"1"}), text_column("v", {"x"})});
  const Table right({text_column("key", {"1"}), text_column("v", {"y"})});
  // Sharing the key name is allowed, since the right key is dropped; "v" would appear twice.
  EXPECT_DISPLAY_ERROR(left.left_join(right, "key", "key"), "连接的两个表格都有名为“v”的列");
}

}  // namespace
}  // namespace tabrivo::table
