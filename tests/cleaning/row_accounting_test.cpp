// The row accounting of the cleanings: every grid row ends up written or
// counted under the rule that removed it, with its sheet row number.
#include <gtest/gtest.h>

#include "cleaning/row_accounting.h"
#include "cleaning_fixtures.h"

namespace tabrivo::cleaning {
namespace {

using testing::grid_of;
using testing::mapping_for;
using testing::Parameters;

// The order must match the cells of journal_line, and the header row of the grid is built from the
// same list.
const std::vector<std::string> kJournalTitles = {"记账时间", "会计年", "会计月", "凭证种类", "凭证编号",
                                                 "业务说明", "科目编号", "借方发生额", "贷方发生额"};

// Date, month and voucher type are the same on each line, so the voucher number alone decides the
// sorted order. Code and amounts are Json to allow null as well as text.
Json journal_line(std::string_view number, std::string_view summary, Json code, Json debit, Json credit) {
  return Json(std::vector<Json>{"2023-01-05", "2023", "01", "记", std::string(number), std::string(summary),
                                std::move(code), std::move(debit), std::move(credit)});
}

// Title, header, four lines, an empty code, a 小计 line, the 合计 line.
Json journal_grid() {
  Json grid = Json::array();
  // The title fills all nine cells because the first row sets the width that later rows must
  // reach.
  grid.push_back(Json(std::vector<Json>(9, "序时账")));
  grid.push_back(Json(std::vector<Json>(kJournalTitles.begin(), kJournalTitles.end())));
  grid.push_back(journal_line("2", "付款", "2202", "80", ""));   // row 3
  grid.push_back(journal_line("2", "付款", "1002", "", "80"));   // row 4
  grid.push_back(journal_line("1", "收款", "1002", "1,000.50", ""));  // row 5
  grid.push_back(journal_line("1", "收款", "1122", "", "1000.50"));  // row 6
  grid.push_back(journal_line("3", "空编号", nullptr, "7", "7"));  // row 7
  grid.push_back(journal_line("", "小计", "小计", "9", "9"));  // row 8
  grid.push_back(journal_line("", "合计", "", "1080.50", "1080.50"));  // row 9
  return grid;
}

// The parsed request ends with this function, so the account and the table must own what they hand
// back. The table is passed on just when the caller gives a place for it.
common::RowAccount account_of_journal(const Parameters& parameters, table::Table* cleaned = nullptr) {
  const auto parsed = testing::parse_request(journal_grid(), mapping_for(kJournalTitles),
                                             testing::clearing_for(parameters));
  common::RowAccount account;
  table::Table table = run_journal_cleaning(parsed.request, account);
  if (cleaned != nullptr) *cleaned = std::move(table);
  return account;
}

TEST(RowAccounting, CountsEveryRuleWithTheSheetRowsAndTurnover) {
  table::Table cleaned;
  // Two rows go at the top and one at the bottom, row 7 has no code and row 8 matches 小计. That
  // accounts for five of the nine rows and leaves rows 3 to 6.
  const auto account = account_of_journal(Parameters{2, 1, "科目编号", "小计"}, &cleaned);
  EXPECT_EQ(account.rows_in_sheet, 9U);
  ASSERT_EQ(account.removed.size(), 4U);
  struct Expected {
    std::string_view rule;
    std::size_t count;
    std::vector<std::uint32_t> rows;
    double debit;
  };
  // The entries are compared by index, so their order is part of the check. The debit of each rule
  // adds up the rows it removed: 7 from row 7 and 9 from row 8, while the title and header texts
  // count as 0.
  const Expected expected[] = {
      {rules::kTopRows, 2, {1, 2}, 0},
      {rules::kBottomRows, 1, {9}, 0},  // the bottom rows are not part of what was read
      {rules::kEmptyCode, 1, {7}, 7},
      {rules::kKeyword, 1, {8}, 9},
  };
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(expected[k].rule);
    EXPECT_EQ(account.removed[k].rule, expected[k].rule);
    EXPECT_EQ(account.removed[k].count, expected[k].count);
    EXPECT_EQ(account.removed[k].first_rows, expected[k].rows);
    EXPECT_DOUBLE_EQ(account.removed[k].amounts.debit, expected[k].debit);
  }
  EXPECT_EQ(account.rows_written, 4U);
  // Rows 3 and 5 carry the debits, 80 and 1,000.50, and rows 4 and 6 the same sums as credits.
  EXPECT_DOUBLE_EQ(account.written.debit, 1080.5);
  EXPECT_DOUBLE_EQ(account.written.credit, 1080.5);
  // What was read equals what was written plus the amounts of the removed rows, here 1096.5. The
  // 合计 line stays out, or its 1080.5 would count the same turnover twice.
  EXPECT_DOUBLE_EQ(account.read.debit, 1080.5 + 7 + 9);
  // Sorted by voucher: voucher 1 (rows 5, 6) before voucher 2 (rows 3, 4).
  EXPECT_EQ(account.source_rows, (std::vector<std::uint32_t>{5, 6, 3, 4}));
  // The column kSourceRow must not show up in the cleaned table. The row numbers are handed over
  // through the account instead.
  EXPECT_FALSE(cleaned.has_column(kSourceRow));
  // The 合计 line was removed as a bottom row, yet its amounts and row number are kept so they can
  // be compared with the written sums.
  ASSERT_TRUE(account.total_row.has_value());
  EXPECT_EQ(account.total_row_number, 9U);
  EXPECT_DOUBLE_EQ(account.total_row->debit, 1080.5);
  // The year comes from the parameters, where clearing_for sets 2022, and not from the lines,
  // which are dated 2023.
  EXPECT_EQ(account.page_year, 2022U);
}

TEST(RowAccounting, FindsTheTotalRowWhereverARuleRemovedIt) {
  // Without a bottom count the 合计 line has no code and goes as an empty code.
  auto account = account_of_journal(Parameters{2, nullptr, "科目编号", "小计"});
  ASSERT_TRUE(account.total_row.has_value());
  EXPECT_EQ(account.total_row_number, 9U);
  // Row 9 now shares the empty-code rule with row 7, and the total is still found there.
  EXPECT_EQ(account.rule(rules::kEmptyCode).first_rows, (std::vector<std::uint32_t>{7, 9}));
}

TEST(RowAccounting, KeepsTheCleanedTableAsWithoutAccounting) {
  const auto parsed = testing::parse_request(journal_grid(), mapping_for(kJournalTitles),
                                             testing::clearing_for(Parameters{2, 1, "", ""}));
  common::RowAccount account;
  const table::Table counted = run_journal_cleaning(parsed.request, account);
  const table::Table plain = run_journal_cleaning(parsed.request);
  EXPECT_EQ(counted.column_names(), plain.column_names());
  // The key text holds month, voucher, summary, code, amounts and repeat count, so equal lists
  // mean that neither the content nor the order of the rows changed.
  EXPECT_EQ(testing::texts_of(counted, "比较"), testing::texts_of(plain, "比较"));
}

// Steps reshaped the grid: its rows are named by the sheet rows the caller
// lists, and the sheet rows missing from the list were dropped by a step.
TEST(RowAccounting, NamesRowsByTheSheetRowsOfAGridReshapedBySteps) {
  const auto parsed = testing::parse_request(journal_grid(), mapping_for(kJournalTitles),
                                             testing::clearing_for(Parameters{2, 1, "科目编号", "小计"}));
  struct Case {
    std::string name;
    // Entry i is the sheet row of grid row i, so the list needs as many entries as the grid has
    // rows, which is nine here.
    std::vector<std::uint32_t> grid_rows;
    std::size_t sheet_rows;
    std::vector<std::uint32_t> kept_rows;
    std::vector<std::uint32_t> step_rows;
  };
  // In the first case grid rows 5, 6, 3, 4 translate to sheet rows 7, 8, 4, 5, and 3, 6, 10 and 11
  // are the numbers up to 13 that the list lacks. In the other two the list is ignored, once
  // because it has three entries for nine rows and once because of the huge sheet size, and rows
  // keep their grid numbers.
  const Case cases[] = {
      {"two rows dropped", {1, 2, 4, 5, 7, 8, 9, 12, 13}, 13, {7, 8, 4, 5}, {3, 6, 10, 11}},
      {"a list that does not fit the grid", {1, 2, 3}, 13, {5, 6, 3, 4}, {}},
      {"a sheet too large for any reader", {1, 2, 4, 5, 7, 8, 9, 12, 13}, 60'000'000, {5, 6, 3, 4}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    common::RowAccount account;
    account.grid_rows = c.grid_rows;
    account.sheet_rows_before_steps = c.sheet_rows;
    run_journal_cleaning(parsed.request, account);
    EXPECT_EQ(account.source_rows, c.kept_rows);
    // An empty step_rows marks the cases that fall back to grid numbering. There the sheet counts
    // nine rows again and the first removal is the top rows, with no entry for dropped step rows
    // ahead of it.
    if (c.step_rows.empty()) {
      EXPECT_EQ(account.rows_in_sheet, 9U);
      EXPECT_EQ(account.removed.front().rule, rules::kTopRows);
    } else {
      EXPECT_EQ(account.rows_in_sheet, c.sheet_rows);
      EXPECT_EQ(account.rule(rules::kStepFilter).first_rows, std::vector<std::uint32_t>(c.step_rows.begin(), c.step_rows.end()));
      // The 合计 line is grid row 9, which the list places at sheet row 13.
      EXPECT_EQ(account.rule(rules::kBottomRows).first_rows, std::vector<std::uint32_t>{13});
      EXPECT_EQ(account.total_row_number, 13U);
    }
  }
}

TEST(RowAccounting, BalanceCountsCodesThatAreNoCodesAndRepeatedCodes) {
  const std::vector<std::string> titles = {"科目编号", "科目名称", "借贷方向", "期初余额借方数", "期初余额贷方数",
                                           "借方发生额", "贷方发生额", "期末余额借方数", "期末余额贷方数"};
  const Json grid = grid_of({
      {"科目编号", "科目名称", "方向", "期初借", "期初贷", "借方", "贷方", "期末借", "期末贷"},  // 1
      {"1002", "银行存款", "借", 10, 0, 5, 0, 15, 0},                                      // 2
      {"1001", "库存现金", "借", 1, 0, 2, 0, 3, 0},                                        // 3
      {"1002", "银行存款（重复）", "借", 99, 0, 4, 0, 99, 0},                              // 4
      {"1001", "库存现金（重复）", "借", 1, 0, 3, 0, 3, 0},                                // 5
  });
  // No top count is given, so the header line reaches the code check and is removed there, because
  // the text 科目编号 is no account code.
  const auto parsed = testing::parse_request(grid, mapping_for(titles), testing::clearing_for());
  common::RowAccount account;
  const table::Table balance = run_balance_cleaning(parsed.request, account);
  EXPECT_EQ(balance.row_count(), 2U);
  EXPECT_EQ(account.rule(rules::kNotACode).first_rows, (std::vector<std::uint32_t>{1}));
  // The first row of each code stays and later ones are counted as repeated, even if their other
  // cells differ. Rows 4 and 5 bring debits of 4 and 3, hence 7.
  const auto& repeated = account.rule(rules::kRepeatedCode);
  EXPECT_EQ(repeated.count, 2U);
  EXPECT_DOUBLE_EQ(repeated.amounts.debit, 7);
  // The result is sorted by code, so 1001 from row 3 comes before 1002 from row 2.
  EXPECT_EQ(account.source_rows, (std::vector<std::uint32_t>{3, 2}));
  // The debits read are 5 + 2 + 4 + 3 = 14. Half of that is written and half belongs to the
  // repeated codes, so the two sides still balance.
  EXPECT_DOUBLE_EQ(account.read.debit, 14);
  EXPECT_DOUBLE_EQ(account.written.debit, 7);
}

TEST(RowAccounting, AuxiliaryBalanceCountsParentAccountRows) {
  const std::vector<std::string> titles = {"科目编号", "核算项目类型编号", "核算项目类型名称", "核算项目编号",
                                           "核算项目名称", "期初借方", "期初贷方", "借方发生额",
                                           "贷方发生额", "期末借方", "期末贷方"};
  // The code 1122 is the beginning of 112201 and both rows show the same item with the same 10.
  // Keeping both would count the amount twice, so the parent row goes and the detailed one stays.
  const Json grid = grid_of({
      {"1122", "1000", "客商", "C1", "甲", 0, 0, 10, 0, 10, 0},
      {"112201", "1000", "客商", "C1", "甲", 0, 0, 10, 0, 10, 0},
  });
  const auto parsed = testing::parse_request(grid, mapping_for(titles), testing::clearing_for());
  common::RowAccount account;
  const table::Table items = run_aux_balance_cleaning(parsed.request, account);
  EXPECT_EQ(items.row_count(), 1U);
  EXPECT_EQ(account.rule(rules::kParentAccount).first_rows, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(account.source_rows, (std::vector<std::uint32_t>{2}));
}

}  // namespace
}  // namespace tabrivo::cleaning
