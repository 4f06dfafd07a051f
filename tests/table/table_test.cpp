/*
 * Exercises a table's structure: building it, changing its columns, picking rows and stacking
 * tables. The rules checked throughout are unique column names and equal column lengths, with a
 * display error naming the offending column or count when one is broken. Operations on rows return
 * new tables, so a single const table serves several checks, while column edits change the table
 * in place and build on each other within their test.
 */
#include "table/table.h"

#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "table_fixtures.h"

namespace tabrivo::table {
namespace {

using testing::text_column;
using testing::texts_of;

Table codes_and_names() {
  return Table({text_column("科目编号", {"1001", "1002", "2001"}),
                text_column("科目名称", {"现金", "银行存款", "短期借款"})});
}

TEST(Table, BuildRejectsRepeatedNamesAndUnequalLengths) {
  // Both columns have one row here, so only the repeated name can be the cause; the next check has
  // distinct names and unequal lengths.
  EXPECT_DISPLAY_ERROR(Table({text_column("a", {"1"}), text_column("a", {"2"})}), "列名“a”重复");
  EXPECT_DISPLAY_ERROR(Table({text_column("a", {"1"}), text_column("b", {"2", "3"})}),
                       "列“b”有 2 行，表格却有 1 行");
}

TEST(Table, ColumnOperations) {
  Table table = codes_and_names();
  EXPECT_DISPLAY_ERROR(table.column("期初数"), "表格中没有名为“期初数”的列");

  const std::vector<std::string> names = {"code", "name"};
  table.rename_columns(names);
  EXPECT_EQ(table.column_names(), names);
  // The name list must cover each column and hold no repeats. These refused renames leave the old
  // names in place, which the column list checked further down confirms.
  const std::vector<std::string> too_few = {"x"};
  EXPECT_DISPLAY_ERROR(table.rename_columns(too_few), "新列名有 1 个，表格却有 2 列");
  const std::vector<std::string> repeated = {"x", "x"};
  EXPECT_DISPLAY_ERROR(table.rename_columns(repeated), "列名“x”重复");

  table.add_column(text_column("dir", {"借", "借", "贷"}));
  EXPECT_DISPLAY_ERROR(table.add_column(text_column("dir", {"借", "借", "贷"})), "列名“dir”重复");
  EXPECT_DISPLAY_ERROR(table.add_column(text_column("short", {"x"})), "列“short”有 1 行，表格却有 3 行");

  // The column to replace is found by the new column's own name and keeps its position: "code"
  // stays first. The same list shows that the two refused additions left nothing behind.
  table.replace_column(text_column("code", {"1", "2", "3"}));
  EXPECT_EQ(table.column_names(), (std::vector<std::string>{"code", "name", "dir"}));
  EXPECT_EQ(texts_of(table, "code"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_DISPLAY_ERROR(table.replace_column(text_column("nope", {"1", "2", "3"})),
                       "表格中没有名为“nope”的列");

  table.drop_column("name");
  EXPECT_EQ(table.column_names(), (std::vector<std::string>{"code", "dir"}));
  EXPECT_DISPLAY_ERROR(table.drop_column("name"), "表格中没有名为“name”的列");
}

TEST(Table, ReleaseColumnsHandsThemOverAndEmptiesTheTable) {
  Table table = codes_and_names();
  // Releasing needs an rvalue, so the caller must give up the table explicitly with std::move.
  std::vector<Column> columns = std::move(table).release_columns();
  ASSERT_EQ(columns.size(), 2U);
  EXPECT_EQ(columns[1].name(), "科目名称");
  EXPECT_EQ(columns[1].text(2), "短期借款");
  EXPECT_EQ(table.column_count(), 0U);  // NOLINT(bugprone-use-after-move): emptied on purpose
  EXPECT_EQ(table.row_count(), 0U);
}

TEST(Table, RowOperations) {
  const Table table = codes_and_names();

  // The mask holds one byte per row, nonzero to keep it: 1, 0, 1 keeps the first and third rows.
  const std::uint8_t mask[] = {1, 0, 1};
  EXPECT_EQ(texts_of(table.filter(mask), "科目编号"), (std::vector<std::string>{"1001", "2001"}));
  const std::uint8_t short_mask[] = {1};
  EXPECT_DISPLAY_ERROR(table.filter(short_mask), "行筛选标记有 1 个，表格却有 3 行");

  EXPECT_EQ(texts_of(table.head(2), "科目编号"), (std::vector<std::string>{"1001", "1002"}));
  EXPECT_EQ(texts_of(table.tail(1), "科目编号"), (std::vector<std::string>{"2001"}));
  // Asking for more rows than there are returns the whole table instead of failing.
  EXPECT_EQ(table.head(10).row_count(), 3U);
  EXPECT_EQ(table.tail(10).row_count(), 3U);
  const Table none = table.head(0);
  EXPECT_EQ(none.row_count(), 0U);
  EXPECT_EQ(none.column_count(), 2U);  // an empty table keeps its columns

  const std::vector<std::string> order = {"科目名称", "科目编号"};
  // Selection follows the order of the requested names, not the table's order.
  EXPECT_EQ(table.select(order).column_names(), order);
  const std::vector<std::string> unknown = {"余额"};
  EXPECT_DISPLAY_ERROR(table.select(unknown), "表格中没有名为“余额”的列");
}

TEST(Table, StackNeedsTheSameColumnsInTheSameOrder) {
  const Table first = codes_and_names();
  const Table second({text_column("科目编号", {"3001"}), text_column("科目名称", {std::nullopt})});
  // Tables are passed as pointers, and their rows follow in list order: three from the first, then
  // one whose name stays missing.
  const Table* both[] = {&first, &second};
  const Table stacked = Table::stack(both);
  EXPECT_EQ(texts_of(stacked, "科目名称"),
            (std::vector<std::string>{"现金", "银行存款", "短期借款", "<missing>"}));

  const Table swapped({text_column("科目名称", {"x"}), text_column("科目编号", {"1"})});
  const Table* mismatched[] = {&first, &swapped};
  // The position in the message counts from 1, so a difference at index 0 is reported as column 1.
  EXPECT_DISPLAY_ERROR(Table::stack(mismatched), "要上下拼接的表格第 1 列不同（“科目编号”与“科目名称”）");

  const Table narrow({text_column("科目编号", {"1"})});
  const Table* narrower[] = {&first, &narrow};
  EXPECT_DISPLAY_ERROR(Table::stack(narrower), "要上下拼接的表格列数不同（2 列与 1 列）");
}

}  // namespace
}  // namespace tabrivo::table
