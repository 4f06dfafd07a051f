/*
 * Checks how a balance sheet's header tells which of three styles it uses for debit and credit:
 * two columns, a direction column or signed amounts. The table of heads calls
 * balance_style_of_head on rows held in memory, while the fixture writes CSV files into a folder
 * and lets suggest_balance_style pick the sheet and read its head. Both give a StyleGuess in which
 * an empty style means unsure. The folder tests also check which file the answer came from and
 * that small limits on rows, bytes, time or files lead to an unsure answer.
 */
#include "recognition/balance_style_guess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "temp_folder.h"

namespace tabrivo::recognition {
namespace {

struct HeadCase {
  const char* what;
  intake::SheetHead head;
  // Empty when the head does not settle the style.
  const char* style;
};

// Names the case in test listings.
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.what; }

class BalanceStyleOfHead : public ::testing::TestWithParam<HeadCase> {};

TEST(BalanceStyleWhy, NamesTheDirectionColumnOfTheBalance) {
  // The head also has 科目方向, the account's own direction. The reason has to point to 期末方向, which
  // belongs to the balance.
  EXPECT_EQ(balance_style_of_head({{"科目编码", "科目方向", "期初余额", "期末方向", "期末余额"}}).why, "表头有“期末方向”列");
}

TEST_P(BalanceStyleOfHead, ReadsTheBalanceColumns) {
  const HeadCase& c = GetParam();
  const StyleGuess guess = balance_style_of_head(c.head);
  EXPECT_EQ(guess.style, c.style) << c.what;
  // A reason is present exactly when there is a style, so an unsure guess carries no explanation.
  EXPECT_EQ(guess.why.empty(), std::string(c.style).empty()) << c.what << ": " << guess.why;
}

// The position of 方向 decides between two near-equal heads: right before 期末余额 it belongs to that
// balance, but a single one before 期初余额, with none at the closing balance, leaves the balances
// signed. In merged heads an empty upper cell continues the title to its left, so the last 借方 and
// 贷方 both fall under 期末余额.
INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceStyleOfHead,
    ::testing::Values(
        HeadCase{"one-row balance pair", {{"科目编码", "科目名称", "期末借方余额", "期末贷方余额"}}, "余额分借贷两列"},
        HeadCase{"merged 期末余额 over 借方 and 贷方",
                 {{"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额", ""},
                  {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"}},
                 "余额分借贷两列"},
        HeadCase{"a 方向 column", {{"科目编码", "科目名称", "方向", "期初余额", "借方", "贷方", "方向", "期末余额"}},
                 "余额以借贷列反应方向"},
        HeadCase{"借或贷 beside the only balance", {{"科目代码", "科目名称", "借或贷", "余额"}}, "余额以借贷列反应方向"},
        HeadCase{"a title line naming the balance is no column",
                 {{"科目余额表"}, {"科目编码", "科目名称", "方向", "期末余额"}}, "余额以借贷列反应方向"},
        HeadCase{"a direction naming the balance", {{"科目编码", "期初余额", "期末方向", "期末余额"}}, "余额以借贷列反应方向"},
        HeadCase{"the account's own direction beside signed balances",
                 {{"科目编码", "科目名称", "方向", "期初余额", "借方", "贷方", "期末余额"}}, "余额以正负反应借贷方向"},
        HeadCase{"one signed balance beside a turnover pair",
                 {{"科目编码", "科目名称", "年初余额", "本期借方", "本期贷方", "期末余额"}}, "余额以正负反应借贷方向"},
        HeadCase{"a merged 本期发生额 pair is no balance pair",
                 {{"科目编码", "本期发生额", "", "期末余额"}, {"", "借方", "贷方", ""}}, "余额以正负反应借贷方向"},
        HeadCase{"only a debit balance column is unsure", {{"科目编码", "借方余额"}}, ""},
        HeadCase{"no balance column", {{"科目编码", "科目名称", "借方", "贷方"}}, ""},
        HeadCase{"empty head", {}, ""}));

class SuggestBalanceStyle : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a test reads the folder.
  void csv(const std::string& name, const std::string& text) const { std::ofstream(folder_.path() / name) << text; }
  std::string folder() const { return folder_.path().string(); }

 private:
  testing::TempFolder folder_;
};

// The auxiliary balance has a 方向 column and would give the direction style. Expecting two columns
// therefore shows that the account balance was chosen over it.
TEST_F(SuggestBalanceStyle, NamesTheBalanceItCameFrom) {
  csv("序时账.csv", "日期,凭证号,摘要,方向\n");
  csv("辅助余额表.csv", "科目编码,客户编码,方向,余额\n");
  csv("科目余额表2023.csv", "科目编码,科目名称,期末借方余额,期末贷方余额\n1001,现金,5,\n");
  const StyleGuess guess = suggest_balance_style(folder());
  EXPECT_EQ(guess.style, "余额分借贷两列");
  EXPECT_EQ(guess.file, "科目余额表2023.csv");
  EXPECT_NE(guess.why.find("期末借方余额"), std::string::npos) << guess.why;
}

TEST_F(SuggestBalanceStyle, ReadsSheetsWhoseNamesSayNothingByTheirColumns) {
  csv("export.csv", "科目编码,科目名称,期初余额,借方,贷方,期末余额\n");
  const StyleGuess guess = suggest_balance_style(folder());
  EXPECT_EQ(guess.style, "余额以正负反应借贷方向");
  EXPECT_EQ(guess.file, "export.csv");
}

TEST_F(SuggestBalanceStyle, UnsureWithoutABalance) {
  csv("序时账.csv", "日期,凭证号,摘要,借方,贷方\n");
  EXPECT_EQ(suggest_balance_style(folder()).style, "");
  // A folder that does not exist gives an unsure answer and must not throw.
  EXPECT_EQ(suggest_balance_style(folder() + "/missing").style, "");
}

TEST_F(SuggestBalanceStyle, StaysWithinItsLimits) {
  csv("a科目余额表.csv", "标题\n说明\n科目编码,方向,期末余额\n");
  const auto style_with = [&](StyleLimits limits) { return suggest_balance_style(folder(), limits).style; };
  // With default limits the sheet is recognised, so each empty answer below comes from the one
  // limit that was changed.
  EXPECT_EQ(style_with({}), "余额以借贷列反应方向");

  StyleLimits rows;
  rows.head.rows = 2;  // the header is the third row
  EXPECT_EQ(style_with(rows), "");

  StyleLimits bytes;
  // The header row starts after the eighth byte, behind two lines of other text.
  bytes.head.file_bytes = 8;
  EXPECT_EQ(style_with(bytes), "");

  StyleLimits time;
  time.budget = std::chrono::milliseconds(0);
  EXPECT_EQ(style_with(time), "");

  // Only the first balance-like sheets (by name) are read: an unsure one uses up the count.
  csv("0科目余额表.csv", "x\n");
  // The file starting with 0 comes before the one starting with a and has no usable header. With a
  // count of one the search ends there; with two it reaches the sheet that has the answer.
  StyleLimits files;
  files.files = 1;
  EXPECT_EQ(style_with(files), "");
  files.files = 2;
  EXPECT_EQ(style_with(files), "余额以借贷列反应方向");
}

}  // namespace
}  // namespace tabrivo::recognition
