/*
 * Exercises clean_aux_balance and the leaf marking it relies on. Each test builds a small grid in
 * memory, pairs its cells with target titles by position, cleans it under a balance style and
 * reads the resulting table back by column name. Together the cases fix which rows survive (leaf
 * accounts, repeats included), which columns a style yields and in what order, and the message
 * shown when a needed column has no mapping.
 */
#include "cleaning/aux_balance_cleaning.h"

#include <gtest/gtest.h>

#include "cleaning_fixtures.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

using testing::texts_of;

// Titles pair with cells by position, so the ten cells of each row below must follow this order.
// Index 3 is the item name, which the last test replaces.
const std::vector<std::string> kSignedTitles = {
    "科目编号", "科目名称", "核算项目编号", "核算项目名称", "期初数", "借方发生额", "贷方发生额",
    "期末数", "核算项目类型编号", "核算项目类型名称"};

// One row per (code, item name), cleaned in the signed style.
table::Table cleaned(const std::vector<std::pair<std::string, std::string>>& rows) {
  Json grid = Json::array();
  for (const auto& [code, item] : rows) {
    grid.push_back({code, "名称", "C" + item, item, "1", "2", "3", "4", "1000", "客商辅助"});
  }
  return clean_aux_balance(testing::mapped_table(grid, kSignedTitles), "余额以正负反应借贷方向");
}

TEST(AuxBalanceCleaning, KeepsLeafAccountsInCodeOrder) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> codes;
    std::vector<std::string> items;
  };
  // Codes are compared as text: 1 is dropped because 10 begins with it, and 10 sorts ahead of 2.
  // In the last case 1122 is dropped, while the three 112201 rows all stay, in source order.
  const Case cases[] = {
      {{{"1122", "a"}, {"112201", "b"}, {"112202", "c"}}, {"112201", "112202"}, {"b", "c"}},
      {{{"1123", "a"}, {"1122", "b"}}, {"1122", "1123"}, {"b", "a"}},
      {{{"1", "a"}, {"10", "b"}, {"2", "c"}}, {"10", "2"}, {"b", "c"}},
      {{{"112201", "甲"}, {"112201", "乙"}, {"1122", "总"}, {"112201", "丙"}},
       {"112201", "112201", "112201"},
       {"甲", "乙", "丙"}},
  };
  for (const auto& c : cases) {
    const auto table = cleaned(c.rows);
    EXPECT_EQ(texts_of(table, "科目编号"), c.codes);
    EXPECT_EQ(texts_of(table, "核算项目名称"), c.items);
  }
}

// Descending order puts a parent after the codes that begin with it. So 1 is not a leaf after 10,
// two equal codes do not demote each other, and the empty code, a prefix of any text, is not a
// leaf.
TEST(AuxBalanceCleaning, MarksLeavesOnDescendingCodes) {
  struct Case {
    std::vector<std::optional<std::string>> codes;  // already descending
    std::vector<std::uint8_t> leaves;
  };
  const Case cases[] = {
      {{"112202", "112201", "1122"}, {1, 1, 0}},
      {{"2", "10", "1"}, {1, 1, 0}},
      {{"1122", "1122"}, {1, 1}},
      {{"11", "1", ""}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto codes = table::Column::texts("科目编号", c.codes);
    EXPECT_EQ(detail::mark_leaf_codes(codes), c.leaves);
  }
}

TEST(AuxBalanceCleaning, KeepsTheColumnsOfTheBalanceStyle) {
  struct Case {
    std::string style;
    std::vector<std::string> titles;
    std::vector<std::string> columns;
  };
  // These five columns lead the output in every style, whatever their place in the input. 科目名称 is
  // dropped even where it is mapped.
  const std::vector<std::string> leading = {"科目编号", "核算项目类型编号", "核算项目类型名称",
                                            "核算项目编号", "核算项目名称"};
  auto with = [&](std::vector<std::string> rest) {
    auto names = leading;
    names.insert(names.end(), rest.begin(), rest.end());
    return names;
  };
  const Case cases[] = {
      {"余额分借贷两列",
       with({"科目名称", "期初借方", "期初贷方", "借方发生额", "贷方发生额", "期末借方", "期末贷方"}),
       with({"期初借方", "期初贷方", "借方发生额", "贷方发生额", "期末借方", "期末贷方"})},
      {"余额以借贷列反应方向",
       with({"期初方向", "期初数", "借方发生额", "贷方发生额", "期末数"}),
       with({"期初方向", "期初数", "借方发生额", "贷方发生额", "期末方向", "期末数"})},
      {"", kSignedTitles, with({"期初数", "借方发生额", "贷方发生额", "期末数"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Json row = Json::array();
    for (const auto& title : c.titles) {
      // Brackets denote a negative amount, so "(8.5)" must be read as -8.5 in each numeric column.
      row.push_back(title == "科目编号" ? "1122" : title.find("方向") != std::string::npos ? "贷" : "(8.5)");
    }
    const auto table = clean_aux_balance(testing::mapped_table(Json::array({row}), c.titles), c.style);
    EXPECT_EQ(table.column_names(), c.columns);
    for (const auto& column : table.columns()) {
      if (column.type() == table::ColumnType::Float64) {
        EXPECT_DOUBLE_EQ(column.float_at(0), -8.5) << column.name();
      }
    }
    // 期末方向 is not among this style's input titles, yet it comes out as 贷, the value given for
    // 期初方向.
    if (c.style == "余额以借贷列反应方向") {
      EXPECT_EQ(texts_of(table, "期末方向"), std::vector<std::string>{"贷"});
    }
  }
}

TEST(AuxBalanceCleaning, NamesAColumnTheMappingLacks) {
  auto titles = kSignedTitles;
  // With the item name title overwritten, no column maps to 核算项目名称, and the error must name that
  // column.
  titles[3] = "科目余额";
  const Json grid = testing::grid_of({{"1122", "n", "c", "i", "1", "2", "3", "4", "1000", "客商辅助"}});
  EXPECT_DISPLAY_ERROR(
      clean_aux_balance(testing::mapped_table(grid, titles), "余额以正负反应借贷方向"),
      "辅助科目余额表缺少“核算项目名称”列，请设置对应关系后重试");
}

}  // namespace
}  // namespace tabrivo::cleaning
