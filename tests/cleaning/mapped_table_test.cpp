/*
 * Checks the step that turns a raw grid, a column mapping and the page's parameters into a named
 * table. Rows go by count at the top and bottom, by a missing account code and by keywords, while
 * columns go by their label. Order matters here: the code and keyword rules look at the text
 * before spaces and quotes are trimmed. The last test lists requests that must be refused, each
 * with the message the user sees.
 */
#include "cleaning/mapped_table.h"

#include <gtest/gtest.h>

#include "cleaning_fixtures.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

using testing::mapped_table;
using testing::Parameters;
using testing::texts_of;

const std::vector<std::string> kCodeAndName = {"科目编号", "科目名称"};

// A grid of `rows` rows whose codes are 1000, 1001, ... in order.
Json numbered_grid(int rows) {
  Json grid = Json::array();
  for (int row = 0; row < rows; ++row) grid.push_back({std::to_string(1000 + row), "名称"});
  return grid;
}

TEST(MappedTable, RemovesRowsByCountAtTopAndBottom) {
  struct Case {
    // The counts are Json so that a case can pass null, meaning no count was given, as well as a
    // number.
    Json before;
    Json after;
    std::vector<std::string> codes;
  };
  // Counts that together reach or pass the ten rows give an empty table, as 7 and 5 do. A negative
  // top count removes nothing: with -3 and 8, just the bottom eight rows go and 1000 and 1001
  // remain.
  const Case cases[] = {
      {2, 1, {"1002", "1003", "1004", "1005", "1006", "1007", "1008"}},
      {nullptr, nullptr, {"1000", "1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009"}},
      {8, nullptr, {"1008", "1009"}},
      {nullptr, 9, {"1000"}},
      {10, 0, {}},
      {12, 0, {}},
      {7, 5, {}},
      {-3, 8, {"1000", "1001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.dump() + " / " + c.after.dump());
    const auto table = mapped_table(numbered_grid(10), kCodeAndName,
                                    Parameters{c.before, c.after, "", ""});
    EXPECT_EQ(texts_of(table, "科目编号"), c.codes);
    // The columns must survive even when no row does.
    EXPECT_EQ(table.column_names(), kCodeAndName);
  }
}

TEST(MappedTable, RemovesRowsWithoutAccountCodeAndTrimsAfterwards) {
  // A row goes when its code is null, empty or exactly the text null. The check runs before
  // trimming, so the code of three spaces passes it and is then trimmed to an empty text. Trimming
  // takes plain spaces and double quotes; the tab and the ideographic space around 1004 stay.
  const Json grid = testing::grid_of({
      {nullptr, "空单元格"},   {"null", "文本 null"},      {"", "空文本"},
      {" 1001 ", "两侧空格"},  {"   ", "只有空格"},        {1002, "数字"},
      {"\"1003\"", "引号"},    {"\t1004\u3000", "其他空白"}, {"nulls", "不是 null"},
  });
  const auto table = mapped_table(grid, kCodeAndName);
  EXPECT_EQ(texts_of(table, "科目编号"),
            (std::vector<std::string>{"1001", "", "1002", "1003", "\t1004\u3000", "nulls"}));
}

TEST(MappedTable, TrimsSpacesAndQuotesOnlyAtTheEnds) {
  const Json grid = testing::grid_of({{"1001", "  \"银行 存款\" "}, {"1002", nullptr}, {"1003", true}, {"1004", 2.5}});
  const auto table = mapped_table(grid, kCodeAndName);
  // The space inside 银行 存款 stays. A null outside the code column becomes an empty text and does
  // not remove its row.
  EXPECT_EQ(texts_of(table, "科目名称"),
            (std::vector<std::string>{"银行 存款", "", "true", "2.5"}));
}

TEST(MappedTable, RemovesRowsMatchingKeywordsInOneColumn) {
  const Json grid = testing::grid_of({{"1001", "现金", "小计"},       {"1002", "本月小计", "x"},
                     {"1003", "本年合计", "x"},      {"1004", "银行存款", "x"},
                     {"1005", "应收(合计)", "x"}});
  struct Case {
    std::string column_name;
    std::string keywords;
    std::vector<std::string> codes;
  };
  // The keywords are split at # and each piece is searched for as a regular expression anywhere in
  // the cell, so 小计 also hits 本月小计. That is why | works as an alternative and why the parentheses
  // around 合计 need backslashes to match literally. An empty column name, or one the table lacks,
  // turns the filter off without an error.
  const Case cases[] = {
      {"科目名称", "小计#合计", {"1001", "1004"}},
      {"科目名称", "", {"1001", "1002", "1003", "1004", "1005"}},
      {"", "小计#合计", {"1001", "1002", "1003", "1004", "1005"}},
      {"不存在", "小计", {"1001", "1002", "1003", "1004", "1005"}},
      {"备注", "小计", {"1002", "1003", "1004", "1005"}},
      // Empty pieces are ignored instead of matching every row.
      {"科目名称", "小计#", {"1001", "1003", "1004", "1005"}},
      {"科目名称", "#小计##", {"1001", "1003", "1004", "1005"}},
      {"科目名称", "#", {"1001", "1002", "1003", "1004", "1005"}},
      {"科目名称", "存款|现金", {"1002", "1003", "1005"}},
      {"科目名称", "\\(合计\\)", {"1001", "1002", "1003", "1004"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column_name + " / " + c.keywords);
    const auto table = mapped_table(grid, {"科目编号", "科目名称", "备注"},
                                    Parameters{nullptr, nullptr, c.column_name, c.keywords});
    EXPECT_EQ(texts_of(table, "科目编号"), c.codes);
  }
}

TEST(MappedTable, KeywordsSeeTheUntrimmedText) {
  const Json grid = testing::grid_of({{"1001", " 现金"}, {"1002", "现金"}});
  // The anchored pattern misses " 现金" because of its leading space, so 1001 stays. Trimming before
  // the filter would remove both rows.
  const auto table =
      mapped_table(grid, kCodeAndName, Parameters{nullptr, nullptr, "科目名称", "^现金"});
  EXPECT_EQ(texts_of(table, "科目编号"), (std::vector<std::string>{"1001"}));
}

TEST(MappedTable, InvalidKeywordsRejectTheCleaning) {
  const Json grid = testing::grid_of({{"1001", "现金"}});
  // The message quotes the whole keyword text as entered, not just the piece (小计 that fails to
  // compile.
  EXPECT_DISPLAY_ERROR(
      mapped_table(grid, kCodeAndName, Parameters{nullptr, nullptr, "科目名称", "(小计#合计"}),
      "关键字“(小计#合计”不是有效的匹配表达式，请检查其中的括号等特殊符号");
}

TEST(MappedTable, ConvertsTheTurnoverColumnsToAmounts) {
  // Amounts may carry thousands separators, full-width digits or quotes, and parentheses mean a
  // negative value. Texts that are no number, such as 1-2 or a dash, become 0 like empty cells and
  // do not reject the request.
  const Json grid = testing::grid_of({
      {"1001", "1,234.50", "-3.14159"}, {"1002", "12.3456", "0.125"}, {"1003", "", "—"},
      {"1004", "1-2", 100},             {"1005", "(1,200.00)", "１２３"}, {"1006", nullptr, "\"7\""},
  });
  const auto table = mapped_table(grid, {"科目编号", "借方发生额", "贷方发生额"});
  EXPECT_EQ(testing::floats_of(table, "借方发生额"),
            (std::vector<double>{1234.5, 12.35, 0.0, 0.0, -1200.0, 0.0}));
  // Amounts are rounded to two decimals with halves going away from zero: 0.125 gives 0.13, where
  // rounding to even would give 0.12.
  EXPECT_EQ(testing::floats_of(table, "贷方发生额"),
            (std::vector<double>{-3.14, 0.13, 0.0, 100.0, 123.0, 7.0}));
  // Account codes must stay text even when they look like numbers, since conversion is meant for
  // the turnover columns.
  EXPECT_EQ(table.column("科目编号").type(), table::ColumnType::Text);
}

TEST(MappedTable, NamesColumnsByTheMapping) {
  const Json grid = testing::grid_of({{"1001", "x", "现金", "y", "借"}});
  // The second entry starts out with the label 其他, which is what drops its column. Without that,
  // its new title below would clash with the third entry.
  Json columns = testing::mapping_for({"科目编号", "不适用", "科目名称", "科目余额", "借贷方向"});
  columns[1]["title"] = "科目名称";  // dropped whatever its title
  columns[3]["label"] = "";          // never assigned: keeps its title
  // The page appends its computed columns with dataKey one past the count.
  columns[4]["dataKey"] = 5;
  const auto parsed = testing::parse_request(grid, columns, testing::clearing_for());
  const auto table = build_mapped_table(*parsed.request.data, parsed.request.columns,
                                        read_clearing_balance(parsed.request.clearing));
  // The fifth entry is kept, so its key 5, beyond the last position 4, does no harm and 借 still
  // lands under 借贷方向.
  EXPECT_EQ(table.column_names(),
            (std::vector<std::string>{"科目编号", "科目名称", "科目余额", "借贷方向"}));
  EXPECT_EQ(texts_of(table, "科目名称"), (std::vector<std::string>{"现金"}));
  EXPECT_EQ(texts_of(table, "借贷方向"), (std::vector<std::string>{"借"}));
}

TEST(MappedTable, IgnoresCellsBeyondTheFirstRowsWidth) {
  // Just longer rows are tolerated. A row shorter than the first one is rejected, as the next test
  // shows.
  const Json grid = testing::grid_of({{"1001", "现金"}, {"1002", "银行", "多余"}});
  EXPECT_EQ(texts_of(mapped_table(grid, kCodeAndName), "科目名称"),
            (std::vector<std::string>{"现金", "银行"}));
}

TEST(MappedTable, RejectsRequestsThatBreakThePreconditions) {
  struct Case {
    Json grid;
    Json columns;
    std::string text;
  };
  const Json grid = testing::grid_of({{"1001", "现金"}});
  Json fraction_key = testing::mapping_for(kCodeAndName);
  // The value is whole, but it is written as 1.0 in the JSON text, and a number in floating-point
  // form is refused.
  fraction_key[1]["dataKey"] = 1.0;
  Json exponent_width = testing::mapping_for(kCodeAndName);
  exponent_width[0]["width"] = 1.6e2;
  Json missing_label = testing::mapping_for(kCodeAndName);
  missing_label[1].erase("label");
  Json negative_key = testing::mapping_for(kCodeAndName);
  negative_key[0]["dataKey"] = -1;
  Json unknown_drop = testing::mapping_for({"科目编号", "不适用"});
  // Keys count from 0 and messages from 1, so key 7 is reported as column 8.
  unknown_drop[1]["dataKey"] = 7;
  Json twice_dropped = testing::mapping_for({"科目编号", "不适用", "不适用"});
  // Entries 2 and 3 now drop the same column. The expected error names entry 2, so entry 3 has
  // already taken the column away by the time entry 2 is handled.
  twice_dropped[2]["dataKey"] = 1;
  // Row, entry and column numbers in the messages count from 1. Kept entries must match the
  // remaining columns in number, both with too few and with too many, and each kept column needs a
  // title of its own.
  const Case cases[] = {
      {Json::array(), testing::mapping_for(kCodeAndName), "表格数据为空，没有可处理的行"},
      {testing::grid_of({{"1001", "现金"}, {"1002"}}), testing::mapping_for(kCodeAndName),
       "表格数据第 2 行只有 1 个单元格，少于第 1 行的 2 个"},
      {Json::array({Json::array({"1001", "现金"}), "1002"}), testing::mapping_for(kCodeAndName),
       "表格数据第 2 行不是一行单元格"},
      {grid, {testing::mapping_for(kCodeAndName)[0], "科目名称"}, "列对应关系第 2 项不是对象"},
      {grid, missing_label, "列对应关系第 2 项缺少“label”"},
      {grid, fraction_key, "列对应关系第 2 项的“dataKey”应为不小于 0 的整数"},
      {grid, negative_key, "列对应关系第 1 项的“dataKey”应为不小于 0 的整数"},
      {grid, exponent_width, "列对应关系第 1 项的“width”应为整数"},
      {grid, testing::mapping_for({"科目编号"}), "列对应关系保留了 1 列，表格剔除后却有 2 列，无法对应"},
      {grid, testing::mapping_for({"科目编号", "科目名称", "借贷方向"}),
       "列对应关系保留了 3 列，表格剔除后却有 2 列，无法对应"},
      {grid, unknown_drop, "列对应关系第 2 项要剔除第 8 列，但表格没有这一列或已剔除"},
      {testing::grid_of({{"1", "2", "3"}}), twice_dropped, "列对应关系第 2 项要剔除第 2 列，但表格没有这一列或已剔除"},
      {grid, testing::mapping_for({"科目编号", "科目编号"}), "目标字段“科目编号”同时对应了第 1 列和第 2 列"},
      {grid, testing::mapping_for({"科目编号", ""}), "表格第 2 列没有选择目标字段"},
      {grid, testing::mapping_for({"科目名称", "不适用"}), "没有任何一列对应到“科目编号”"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parsed request has to stay alive through the call, because the grid and the columns are
    // views into its document.
    const auto parsed = testing::parse_request(c.grid, c.columns, testing::clearing_for());
    EXPECT_DISPLAY_ERROR(build_mapped_table(*parsed.request.data, parsed.request.columns,
                                            read_clearing_balance(parsed.request.clearing)),
                         c.text);
  }
}

}  // namespace
}  // namespace tabrivo::cleaning
