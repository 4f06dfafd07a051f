/*
 * Exercises clean_balance, from the filtering of rows to the columns of each balance style. Grids
 * go through the same steps in every test: cells are paired with titles by position, rows without
 * a proper account code are dropped, repeated codes shrink to their first row, and the rest come
 * out in code order. Further cases fix how account names override the mapped direction, what an
 * empty result looks like, and which missing column an error names.
 */
#include "cleaning/balance_cleaning.h"

#include <gtest/gtest.h>

#include <array>

#include "cleaning_fixtures.h"
#include "common/text.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

using testing::texts_of;

// Serves as both the input titles and the expected output columns, since this style keeps all nine
// in the same order.
const std::vector<std::string> kTwoColumnTitles = {
    "科目编号", "科目名称", "借贷方向", "期初余额借方数", "期初余额贷方数",
    "借方发生额", "贷方发生额", "期末余额借方数", "期末余额贷方数"};

// Rows of (code, name, direction) with zero amounts, cleaned in style 1.
table::Table cleaned(const std::vector<std::array<Json, 3>>& rows) {
  // Cells are Json, so a code can also be given as a number, as a spreadsheet may hold it.
  Json grid = Json::array();
  for (const auto& row : rows) grid.push_back({row[0], row[1], row[2], "0", "0", "0", "0", "0", "0"});
  return clean_balance(testing::mapped_table(grid, kTwoColumnTitles), "余额分借贷两列");
}

TEST(BalanceCleaning, KeepsOnlyCodesThatBeginAndEndWithANumeral) {
  struct Case {
    std::string_view code;
    bool kept;
  };
  // Full-width digits and the Roman numeral Ⅳ count as numerals. What lies between the first and
  // last character is free, so 1001.01 passes, while 1001A and 1001(旧) fail on their last
  // character.
  constexpr Case kCases[] = {
      {"1001", true},   {"1", true},       {"１００１", true},  {"1001.01", true},
      {"Ⅳ1", true},     {"合计", false},   {"A1001", false},    {"1001(旧)", false},
      {"1001A", false}, {"", false},       {"科目编号", false}, {"1001 ", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    // The shape is tested after trimming, which is why "1001 " with its trailing space is kept.
    EXPECT_EQ(detail::has_code_shape(common::trim_spaces_and_quotes(c.code)), c.kept);
  }
  // A repeated header, a total, a blank code and a code with a suffix are dropped. The numeric
  // 1122 survives and is stored as text.
  const auto table = cleaned({{"科目编号", "科目名称", "方向"},
                              {"1001", "库存现金", "借"},
                              {"合计", "", ""},
                              {"   ", "空行", ""},
                              {"1002(旧)", "旧账", "借"},
                              {1122, "应收账款", "借"}});
  EXPECT_EQ(texts_of(table, "科目编号"), (std::vector<std::string>{"1001", "1122"}));
}

TEST(BalanceCleaning, KeepsTheFirstRowOfEveryCodeInCodeOrder) {
  struct Case {
    std::vector<std::array<Json, 3>> rows;
    std::vector<std::string> codes;
    std::vector<std::string> names;
  };
  // In the second case 1002 keeps the name "first", so the choice among duplicates follows source
  // order even though the output is sorted. Text order places 100101 between 1001 and 1002.
  const Case cases[] = {
      {{{"1001", "a", "借"}, {"1001", "b", "借"}, {"1002", "c", "借"}},
       {"1001", "1002"}, {"a", "c"}},
      {{{"1002", "first", "借"}, {"1001", "x", "借"}, {"1002", "second", "借"}},
       {"1001", "1002"}, {"x", "first"}},
      {{{"2001", "a", "贷"}, {"100101", "b", "借"}, {"1002", "c", "借"}, {"1001", "d", "借"}},
       {"1001", "100101", "1002", "2001"}, {"d", "b", "c", "a"}},
  };
  for (const auto& c : cases) {
    const auto table = cleaned(c.rows);
    EXPECT_EQ(texts_of(table, "科目编号"), c.codes);
    EXPECT_EQ(texts_of(table, "科目名称"), c.names);
  }
}

TEST(BalanceCleaning, SetsTheDirectionOfContraAccountsByPrefix) {
  struct Case {
    std::string_view why;
    std::vector<std::array<Json, 3>> rows;
    std::vector<std::string> directions;
  };
  // A matching name supplies a code prefix, and every code beginning with it takes the direction.
  // So 16021 turns 贷 through 1602 although its own name is 其他, and 2221010101 turns 借 through
  // 22210101. When several names match one word, the lowest code is used: 410401 turns 借, but
  // 410402 does not begin with it and stays 贷.
  const Case cases[] = {
      {"worked example: 累计折旧 and 减值准备 get 贷",
       {{"1601", "固定资产", "借"},
        {"1602", "累计折旧", "借"},
        {"160201", "累计折旧-房屋", "借"},
        {"160202", "累计折旧-设备", "借"},
        {"16021", "其他", "借"},
        {"1603", "固定资产减值准备", "借"}},
       {"借", "贷", "贷", "贷", "贷", "贷"}},
      {"no contra word keeps the mapped directions",
       {{"1001", "库存现金", "借"}, {"2001", "短期借款", "贷"}},
       {"借", "贷"}},
      {"进项税额 gets 借 with its sub-accounts",
       {{"2221", "应交税费", "贷"},
        {"222101", "应交税费-应交增值税", "贷"},
        {"22210101", "应交税费-应交增值税-进项税额", "贷"},
        {"2221010101", "明细", "贷"}},
       {"贷", "贷", "借", "借"}},
      {"提取 matches inside a name; the lowest code is the prefix",
       {{"4104", "利润分配", "贷"},
        {"410401", "提取法定盈余公积", "贷"},
        {"410402", "提取任意盈余公积", "贷"}},
       {"贷", "借", "贷"}},
      {"a row reached by both lists ends with 借",
       {{"1231", "坏账准备-库存股", "借"}},
       {"借"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(texts_of(cleaned(c.rows), "借贷方向"), c.directions);
  }
}

TEST(BalanceCleaning, KeepsTheColumnsOfTheBalanceStyle) {
  struct Case {
    std::string style;
    std::vector<std::string> titles;
    std::vector<std::string> columns;
  };
  // The second style drops the extra 期末余额借方数 and adds 期末方向, which its input lacks. The third has
  // 期末数 first in the input and must still put it last. An empty style gives the same columns as
  // the signed one.
  const Case cases[] = {
      {"余额分借贷两列", kTwoColumnTitles, kTwoColumnTitles},
      {"余额以借贷列反应方向",
       {"科目编号", "科目名称", "借贷方向", "期初方向", "期初余额", "借方发生额", "贷方发生额",
        "期末余额", "期末余额借方数"},
       {"科目编号", "科目名称", "借贷方向", "期初方向", "期初余额", "借方发生额", "贷方发生额",
        "期末方向", "期末余额"}},
      {"余额以正负反应借贷方向",
       {"期末数", "科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额"},
       {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"}},
      {"",
       {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"},
       {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Json row = Json::array();
    for (const auto& title : c.titles) {
      // The amount carries a sign and a thousands separator, and must be read as -1000.5.
      row.push_back(title == "科目编号" ? "1001" : title.find("方向") != std::string::npos ? "借" : "-1,000.5");
    }
    // The row is passed twice, so a row count of one also shows that duplicates are removed in
    // each style.
    const auto table = clean_balance(testing::mapped_table(Json::array({row, row}), c.titles), c.style);
    EXPECT_EQ(table.column_names(), c.columns);
    EXPECT_EQ(table.row_count(), 1U);
    for (const auto& column : table.columns()) {
      if (column.type() == table::ColumnType::Float64) {
        EXPECT_DOUBLE_EQ(column.float_at(0), -1000.5) << column.name();
      }
    }
    if (c.style == "余额以借贷列反应方向") {
      // The closing direction is expected to repeat the opening one, even with a negative closing
      // balance.
      EXPECT_EQ(texts_of(table, "期末方向"), texts_of(table, "期初方向"));
    }
  }
}

// The total row is the sole input and is dropped. The table must still have its columns and their
// numeric type, so that later readers can rely on them.
TEST(BalanceCleaning, StoresAnEmptyTableWithTheStyleColumns) {
  const auto table = cleaned({{"合计", "", ""}});
  EXPECT_EQ(table.row_count(), 0U);
  EXPECT_EQ(table.column_names(), kTwoColumnTitles);
  EXPECT_EQ(table.column("期初余额借方数").type(), table::ColumnType::Float64);
}

TEST(BalanceCleaning, NamesAColumnTheMappingLacks) {
  const Json grid = testing::grid_of({{"1001", "现金", "借", "1"}});
  // 借方发生额, 贷方发生额 and 期末数 are all unmapped here; the error names the first of them in output order.
  // The next check does the same with 期初方向.
  EXPECT_DISPLAY_ERROR(
      clean_balance(testing::mapped_table(grid, {"科目编号", "科目名称", "借贷方向", "期初数"}),
                    "余额以正负反应借贷方向"),
      "科目余额表缺少“借方发生额”列，请设置对应关系后重试");
  EXPECT_DISPLAY_ERROR(
      clean_balance(testing::mapped_table(grid, {"科目编号", "科目名称", "借贷方向", "期初余额"}),
                    "余额以借贷列反应方向"),
      "科目余额表缺少“期初方向”列，请设置对应关系后重试");
}

}  // namespace
}  // namespace tabrivo::cleaning
