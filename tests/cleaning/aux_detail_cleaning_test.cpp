/*
 * Exercises clean_aux_detail, chiefly the 比较 key that lets its rows be matched with journal rows.
 * The same Line values are turned into both a detail grid and a journal grid, each is cleaned by
 * its own function, and the keys are compared. Other tests fix the column order, the sort that
 * decides how identical lines are numbered, and the error for an unmapped column.
 */
#include "cleaning/aux_detail_cleaning.h"

#include <gtest/gtest.h>

#include "cleaning/journal_cleaning.h"
#include "cleaning_fixtures.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

using testing::texts_of;

// Fourteen titles go in and fourteen columns come out, but not the same ones: 科目名称 is dropped and
// 比较 is added at the end.
const std::vector<std::string> kDetailTitles = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明", "科目编号", "科目名称",
    "核算项目ID", "核算项目名称", "借方发生额", "贷方发生额", "核算项目类型编号",
    "核算项目类型名称"};

const std::vector<std::string> kJournalTitles = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明",
    "科目编号", "借方发生额", "贷方发生额"};

// The fields that vary between test rows. The debit is Json so that one amount can be given as
// text or as a number.
struct Line {
  std::string month;
  std::string type;
  std::string voucher;
  std::string summary;
  Json debit;
};

table::Table detail_of(const std::vector<Line>& lines) {
  Json grid = Json::array();
  for (const auto& line : lines) {
    grid.push_back({"2022-03-01", "2022", line.month, line.type, line.voucher, line.summary,
                    "1122", "应收账款", "K01", "客户甲", line.debit, "0", "1000", "客商辅助"});
  }
  return clean_aux_detail(testing::mapped_table(grid, kDetailTitles));
}

// Uses the same date, year, account code and zero credit as detail_of, so a difference between the
// two keys can come only from the cleaning functions.
table::Table journal_of(const std::vector<Line>& lines) {
  Json grid = Json::array();
  for (const auto& line : lines) {
    grid.push_back({"2022-03-01", "2022", line.month, line.type, line.voucher, line.summary,
                    "1122", line.debit, "0"});
  }
  return clean_journal(testing::mapped_table(grid, kJournalTitles));
}

TEST(AuxDetailCleaning, KeepsFourteenColumnsInOrder) {
  const auto table = detail_of({{"03", "记", "1", "销售", "100"}});
  EXPECT_EQ(table.column_names(),
            (std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类", "凭证编号",
                                      "业务说明", "科目编号", "核算项目类型编号",
                                      "核算项目类型名称", "核算项目ID", "核算项目名称",
                                      "借方发生额", "贷方发生额", "比较"}));
}

TEST(AuxDetailCleaning, BuildsTheSameComparisonKeyAsTheJournal) {
  // Two identical lines in one voucher, written once as text and once as a
  // number: both sides number them 1 and 2 in source order.
  const std::vector<Line> lines = {{"03", "记", "7", "销售", "1200"},
                                   {"03", "记", "7", "销售", 1200},
                                   {"03", "记", "7", "退货", "-3.5"}};
  const auto detail = detail_of(lines);
  const auto journal = journal_of(lines);
  EXPECT_EQ(texts_of(detail, "比较"), texts_of(journal, "比较"));
  // Row 1 is the line whose debit is the number 1200. It gets the same 1200.00 as the text "1200"
  // before it, and the final 2 marks it as the second identical line.
  EXPECT_EQ(texts_of(detail, "比较")[1], R"("03""7""销售""1122"1200.00.02)");
}

TEST(AuxDetailCleaning, SortsByMonthAndVoucherOnly) {
  // 记-5 and 收-5 of one month are one run here: the type is neither a sort
  // key nor part of the run test.
  const auto table = detail_of({{"03", "记", "5", "a", "1"},
                                {"03", "收", "5", "a", "1"},
                                {"03", "记", "10", "b", "1"},
                                {"02", "记", "9", "c", "1"}});
  // Month and voucher sort as text, so 10 comes before 5 within month 03, and the month 02 row
  // moves to the front. The two rows with voucher 5 tie and keep their source order, 记 before 收,
  // which gives them the numbers 1 and 2.
  EXPECT_EQ(texts_of(table, "凭证种类"), (std::vector<std::string>{"记", "记", "记", "收"}));
  EXPECT_EQ(texts_of(table, "比较"),
            (std::vector<std::string>{R"("02""9""c""1122"1.00.01)", R"("03""10""b""1122"1.00.01)",
                                      R"("03""5""a""1122"1.00.01)", R"("03""5""a""1122"1.00.02)"}));
}

TEST(AuxDetailCleaning, NamesAColumnTheMappingLacks) {
  auto titles = kDetailTitles;
  // The detail table needs 核算项目ID. The similar title 核算项目编号, which the auxiliary balance uses, is
  // not accepted in its place.
  titles[8] = "核算项目编号";
  const Json grid = testing::grid_of({{"d", "2022", "03", "记", "1", "s", "1122", "n", "K", "甲", "1", "0", "1000",
                      "客商辅助"}});
  EXPECT_DISPLAY_ERROR(clean_aux_detail(testing::mapped_table(grid, titles)),
                       "辅助明细账缺少“核算项目ID”列，请设置对应关系后重试");
}

}  // namespace
}  // namespace tabrivo::cleaning
