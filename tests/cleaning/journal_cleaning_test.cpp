/*
 * Feeds small journals through the column mapping and then clean_journal, and checks the finished
 * table. The tests fix the order of rows and columns, the line number 编号 that counts within a run
 * of one voucher number, and the key text 比较 that tells equal lines apart by a repeat count.
 * Because the mapping runs first, a line without an account code is gone and the turnovers are
 * already numbers when the journal rules apply.
 */
#include "cleaning/journal_cleaning.h"

#include <gtest/gtest.h>

#include "cleaning_fixtures.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

using testing::texts_of;

// The titles pair with the cells of journal_grid by position, so a change of order here needs the
// same change there.
const std::vector<std::string> kJournalTitles = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明",
    "科目编号", "借方发生额", "贷方发生额"};

struct Line {
  std::string month;
  std::string type;
  std::string voucher;
  std::string summary;
  std::string code;
  Json debit;
  Json credit;
};

// Year and day are fixed, so lines differ just in the fields of Line. The amounts stay Json to let
// a test pass either a number or its text.
Json journal_grid(const std::vector<Line>& lines) {
  Json grid = Json::array();
  for (const auto& line : lines) {
    grid.push_back({"2022-" + line.month + "-28", "2022", line.month, line.type, line.voucher,
                    line.summary, line.code, line.debit, line.credit});
  }
  return grid;
}

// Other titles can be passed to test a faulty mapping, but there must still be nine of them, or
// the mapping rejects the grid before the journal cleaning starts.
table::Table cleaned(const std::vector<Line>& lines,
                     const std::vector<std::string>& titles = kJournalTitles) {
  return clean_journal(testing::mapped_table(journal_grid(lines), titles));
}

std::vector<std::int32_t> line_numbers(const table::Table& table) {
  std::vector<std::int32_t> out;
  for (std::size_t row = 0; row < table.row_count(); ++row) {
    out.push_back(table.column("编号").int32(row).value());
  }
  return out;
}

TEST(JournalCleaning, KeepsElevenColumnsInOrder) {
  auto titles = kJournalTitles;
  // The grid gets two columns the result must not carry over: a 科目名称, which is dropped, and its
  // own 编号 with the value 99, which gives way to the computed line number 1.
  titles.insert(titles.begin() + 2, "科目名称");
  titles.push_back("编号");
  Json grid = Json::array();
  grid.push_back({"2022-01-28", "2022", "现金", "01", "记", "1", "摘要", "1001", "5", "0", "99"});
  const auto table = clean_journal(testing::mapped_table(grid, titles));
  EXPECT_EQ(table.column_names(),
            (std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类", "凭证编号",
                                      "业务说明", "科目编号", "借方发生额", "贷方发生额", "编号",
                                      "比较"}));
  EXPECT_EQ(table.column("编号").type(), table::ColumnType::Int32);
  EXPECT_EQ(line_numbers(table), (std::vector<std::int32_t>{1}));
}

TEST(JournalCleaning, SortsByMonthTypeAndVoucherAsTexts) {
  // As texts, "01" sorts before "1" and voucher "10" before "2", so line a comes last. 收 precedes
  // 记 by code point. Lines c and f tie on month, type and voucher and keep their input order.
  const auto table = cleaned({{"1", "记", "2", "a", "1001", 0, 0},
                              {"01", "记", "9", "b", "1001", 0, 0},
                              {"1", "记", "10", "c", "1001", 0, 0},
                              {"1", "收", "5", "d", "1001", 0, 0},
                              {"1", "记", "1", "e", "1001", 0, 0},
                              {"1", "记", "10", "f", "1001", 0, 0}});
  EXPECT_EQ(texts_of(table, "业务说明"), (std::vector<std::string>{"b", "d", "e", "c", "f", "a"}));
}

TEST(JournalCleaning, NumbersLinesPerVoucherRunAndCountsRepeatedKeys) {
  // Voucher 7 of month 03: L1 and L3 agree in every key field.
  const auto table = cleaned({{"03", "记", "7", "付款", "1002", "1200", "0"},
                              {"03", "记", "7", "付款", "2202", "0", "1200"},
                              {"03", "记", "7", "付款", "1002", 1200, 0},
                              {"03", "记", "8", "收款", "1001", "0.5", "0"}});
  EXPECT_EQ(line_numbers(table), (std::vector<std::int32_t>{1, 2, 3, 1}));
  // The key joins month, voucher, summary and code in quotes, then debit, credit and the repeat
  // count without separators: 1200.0, 0.0 and 1 give 1200.00.01. The third line repeats the first
  // and ends in 2, although one has its amounts as text and the other as numbers.
  EXPECT_EQ(texts_of(table, "比较"),
            (std::vector<std::string>{
                R"("03""7""付款""1002"1200.00.01)", R"("03""7""付款""2202"0.01200.01)",
                R"("03""7""付款""1002"1200.00.02)", R"("03""8""收款""1001"0.50.01)"}));
}

TEST(JournalCleaning, OnlyTheVoucherNumberBreaksARun) {
  // Month 01 ends with voucher 5 of 记 and month 02 starts with voucher 5 of 记.
  const auto table = cleaned({{"01", "记", "5", "a", "1001", 1, 0},
                              {"01", "记", "5", "b", "1001", 1, 0},
                              {"02", "记", "5", "a", "1001", 1, 0},
                              {"02", "记", "6", "a", "1001", 1, 0}});
  // The month changes between the second and third line but the voucher stays 5, so the count runs
  // on to 3.
  EXPECT_EQ(line_numbers(table), (std::vector<std::int32_t>{1, 2, 3, 1}));
  // The key holds the month, so this line starts at repeat count 1 despite matching the first line
  // otherwise.
  EXPECT_EQ(texts_of(table, "比较")[2], R"("02""5""a""1001"1.00.01)");
}

TEST(JournalCleaning, KeepsAnEmptyTableWithAllColumns) {
  Json grid = Json::array();
  // The empty account code removes the single row, which leaves a table with no rows but the nine
  // mapped columns plus 编号 and 比较.
  grid.push_back({"记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明", "", "借", "贷"});
  const auto table = clean_journal(testing::mapped_table(grid, kJournalTitles));
  EXPECT_EQ(table.row_count(), 0U);
  EXPECT_EQ(table.column_count(), 11U);
}

TEST(JournalCleaning, NamesAColumnTheMappingLacks) {
  auto titles = kJournalTitles;
  // Replacing the title keeps the column count at nine, so the mapping itself succeeds and the
  // error comes from the journal's own need for 业务说明.
  titles[5] = "科目名称";
  EXPECT_DISPLAY_ERROR(cleaned({{"01", "记", "1", "a", "1001", 0, 0}}, titles),
                       "序时账缺少“业务说明”列，请设置对应关系后重试");
}

}  // namespace
}  // namespace tabrivo::cleaning
