#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "table/table.h"
#include "table_fixtures.h"

namespace tabrivo::table {
namespace {

using testing::text_column;
using testing::texts_of;

TEST(TableSort, ComparesTextsByCodePointAndKeepsTiesInOrder) {
  // "10" < "2" as texts; "01" < "1"; CJK after ASCII; ties keep row order.
  const Table table({text_column("月", {"1", "01", "1", "01", "10"}),
                     text_column("号", {"2", "10", "2", "10", "甲"}),
                     text_column("行", {"a", "b", "c", "d", "e"})});
  const SortKey keys[] = {{"月"}, {"号"}};
  const Table sorted = table.sorted(keys);
  EXPECT_EQ(texts_of(sorted, "行"), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
}

TEST(TableSort, DescendingAndMissingValues) {
  const Table table({text_column("code", {"1001", std::nullopt, "100101", "2001", "1001"}),
                     text_column("row", {"0", "1", "2", "3", "4"})});
  const SortKey ascending[] = {{"code", SortOrder::Ascending}};
  EXPECT_EQ(texts_of(table.sorted(ascending), "row"),
            (std::vector<std::string>{"1", "0", "4", "2", "3"}));
  const SortKey descending[] = {{"code", SortOrder::Descending}};
  EXPECT_EQ(texts_of(table.sorted(descending), "row"),
            (std::vector<std::string>{"3", "2", "0", "4", "1"}));
}

TEST(TableSort, CodePointOrderBeyondTheBasicPlane) {
  // U+FF10 (a BMP full-width digit) sorts before U+1D7CE (math digit zero).
  const Table table({text_column("t", {"\U0001D7CE", "\uFF10", "z"})});
  const SortKey keys[] = {{"t"}};
  EXPECT_EQ(texts_of(table.sorted(keys), "t"),
            (std::vector<std::string>{"z", "\uFF10", "\U0001D7CE"}));
}

TEST(TableSort, ManyKeysFallBackToTheGeneralComparison) {
  // Enough keys that the packed rank tuple no longer fits 64 bits.
  std::vector<Column> columns;
  std::vector<SortKey> keys;
  for (int key = 0; key < 40; ++key) {
    const std::string name = "k" + std::to_string(key);
    columns.push_back(text_column(name, {"b", "a", "b", "a"}));
    keys.push_back({name});
  }
  columns.push_back(text_column("row", {"0", "1", "2", "3"}));
  const Table sorted = Table(std::move(columns)).sorted(keys);
  EXPECT_EQ(texts_of(sorted, "row"), (std::vector<std::string>{"1", "3", "0", "2"}));
}

TEST(TableSort, KeysMustBeTextColumns) {
  const std::optional<double> values[] = {1.0};
  const Table table({Column::floats("金额", values)});
  const SortKey keys[] = {{"金额"}};
  EXPECT_DISPLAY_ERROR(table.sorted(keys), "列“金额”不是文本列，不能按它排序");
  const SortKey unknown[] = {{"月"}};
  EXPECT_DISPLAY_ERROR(table.sorted(unknown), "表格中没有名为“月”的列");
}

// The positions of a row list sorted by the rows' keys, as sorted() orders
// a table gathered from that list: once with a packed rank tuple and once
// with enough keys to need the general comparison.
TEST(TableSort, PositionsOfARowListSortLikeTheGatheredTable) {
  struct Case {
    const char* name;
    int keys;
  };
  for (const Case c : {Case{"packed", 1}, Case{"general", 40}}) {
    SCOPED_TRACE(c.name);
    std::vector<Column> columns;
    std::vector<SortKey> keys;
    for (int key = 0; key < c.keys; ++key) {
      const std::string name = "k" + std::to_string(key);
      columns.push_back(text_column(name, {"b", "a", std::nullopt, "a", "c"}));
      keys.push_back({name});
    }
    const Table table(std::move(columns));
    // A subset in a shuffled order, row 1 twice: equal keys keep their
    // place in the list, not their row order.
    const RowIndex rows[] = {3, 1, 4, 0, 1, 2};
    const std::vector<std::uint32_t> positions = table.sorted_positions(keys, rows);
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{5, 0, 1, 4, 3, 2}));

    std::vector<RowIndex> gathered_rows;
    for (const std::uint32_t position : positions) gathered_rows.push_back(rows[position]);
    EXPECT_EQ(texts_of(table.gather(gathered_rows), "k0"), texts_of(table.gather(rows).sorted(keys), "k0"));
  }
}

TEST(TableSort, PositionsOfAnEmptyListOrNoKeys) {
  const Table table({text_column("k", {"b", "a"})});
  const SortKey keys[] = {{"k"}};
  EXPECT_TRUE(table.sorted_positions(keys, {}).empty());
  const RowIndex rows[] = {1, 0};
  EXPECT_EQ(table.sorted_positions({}, rows), (std::vector<std::uint32_t>{0, 1}));
}

}  // namespace
}  // namespace tabrivo::table
