// Telling the chart of accounts from codes and names, and the side an
// account's class has in it.
#include <gtest/gtest.h>

#include "mapping/chart_of_accounts.h"

namespace tabrivo::mapping {
namespace {

using enum DirectionPreset;

// The guess rests on accounts whose code and name both fit a chart where the charts differ. Two
// enterprise accounts against one small-enterprise account give Enterprise without certainty, and
// one against one gives FirstDigit, which here stands for no guess.
TEST(ChartOfAccounts, GuessesThePresetFromCodesAndNames) {
  const struct {
    const char* what;
    // Codes and names are given as a sheet may write them. 660201 with 管理费用/工资 has to be brought
    // back to 6602 and 管理费用 before it can be compared, and the reason names it in that short form.
    std::vector<AccountSample> accounts;
    DirectionPreset preset;
    bool sure;
    // A part of the reason, not the whole of it, so the wording around it can change without
    // touching the case.
    const char* reason_has;
  } cases[] = {
      {"enterprise income and costs",
       {{"1001", "库存现金"}, {"6001", "主营业务收入"}, {"6401", "主营业务成本"}},
       Enterprise, true, "科目6001主营业务收入、6401主营业务成本符合企业会计准则科目表"},
      {"small-enterprise income and costs",
       {{"5001", "主营业务收入"}, {"5401", "主营业务成本"}, {"5602", "管理费用"}},
       SmallEnterprise, true, "科目5001主营业务收入、5401主营业务成本、5602管理费用符合小企业会计准则科目表"},
      {"the same codes under the enterprise chart's names",
       {{"5001", "生产成本"}, {"5101", "制造费用"}},
       Enterprise, true, "企业会计准则科目表"},
      {"sub-accounts with separators and qualified names",
       {{"6001.01", "主营业务收入-A产品"}, {"660201", "管理费用/工资"}},
       Enterprise, true, "6001主营业务收入、6602管理费用"},
      {"one telling account and none of another chart is enough", {{"6602", "管理费用"}, {"1001", "库存现金"}},
       Enterprise, true, "6602管理费用"},
      {"the older layout maps onto the small-enterprise preset",
       {{"5101", "主营业务收入"}, {"5401", "主营业务成本"}, {"4101", "生产成本"}, {"3141", "利润分配"}},
       SmallEnterprise, true, "企业会计制度科目表"},
      {"accounts of two charts: the larger wins, not sure",
       {{"6001", "主营业务收入"}, {"6401", "主营业务成本"}, {"5001", "主营业务收入"}},
       Enterprise, false, "但科目5001主营业务收入符合小企业会计准则科目表"},
      {"as many of each: no guess", {{"6001", "主营业务收入"}, {"5001", "主营业务收入"}}, FirstDigit, false,
       "无法判断"},
      {"a name under another chart's code tells nothing", {{"6001", "销售费用"}, {"5601", "主营业务收入"}},
       FirstDigit, false, "没有能分辨科目表的科目"},
      {"balance-sheet accounts only", {{"1001", "库存现金"}, {"2202", "应付账款"}}, FirstDigit, false,
       "没有能分辨科目表的科目"},
      {"no accounts", {}, FirstDigit, false, "没有能分辨科目表的科目"},
      {"codes shorter than a first-level code", {{"600", "主营业务收入"}, {"", "主营业务成本"}}, FirstDigit,
       false, "没有能分辨科目表的科目"},
  };
  for (const auto& test : cases) {
    // Adds the case's description to each failure below, as the checks themselves name no case.
    SCOPED_TRACE(test.what);
    const auto guess = guess_direction_preset(test.accounts);
    EXPECT_EQ(guess.preset, test.preset);
    EXPECT_EQ(guess.sure, test.sure);
    EXPECT_NE(guess.reason.find(test.reason_has), std::string::npos) << guess.reason;
  }
}

// A balance that gives its sides settles the chart when the sides fit one
// chart only (or the one an unsure guess named).
TEST(ChartOfAccounts, TheSidesABalanceGivesConfirmTheChart) {
  // Both starting guesses are written by hand, so this test does not depend on how
  // guess_direction_preset weighs accounts.
  const ChartGuess unsure_enterprise{Enterprise, false, "科目6602管理费用符合企业会计准则科目表，但…"};
  const ChartGuess nothing{FirstDigit, false, "科目中没有能分辨科目表的科目"};
  const struct {
    const char* what;
    ChartGuess guess;
    std::vector<AccountSample> accounts;
    // Goes with accounts by position, where "" means the balance gives no side for that account.
    // The list may also be empty, as in the last case, and the guess then stays as it was.
    std::vector<std::string> sides;
    DirectionPreset preset;
    bool sure;
  } cases[] = {
      {"the sides agree with the chart the guess named", unsure_enterprise,
       {{"1001", "库存现金"}, {"1002", "银行存款"}, {"4001", "实收资本"}}, {"借", "借", "贷"}, Enterprise, true},
      {"no guess, the sides fit one chart only", nothing,
       {{"1001", "库存现金"}, {"2202", "应付账款"}, {"4002", "资本公积"}}, {"借", "贷", "贷"}, Enterprise, true},
      {"a contra balance fits no chart: the guess stays unsure", unsure_enterprise,
       {{"1122", "应收账款"}, {"1001", "库存现金"}, {"4001", "实收资本"}}, {"贷", "借", "贷"}, Enterprise, false},
      {"sides of balance-sheet accounts only tell nothing", unsure_enterprise,
       {{"1001", "库存现金"}, {"2202", "应付账款"}, {"4001", "实收资本"}}, {"借", "贷", ""}, Enterprise, false},
      {"one account compared is not enough", unsure_enterprise, {{"4001", "实收资本"}, {"1001", "库存现金"}},
       {"贷", ""}, Enterprise, false},
      {"no sides at all", unsure_enterprise, {{"1001", "库存现金"}, {"4001", "实收资本"}}, {}, Enterprise, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // 4001 is the account that tells the charts apart: 贷 as capital under Enterprise, 借 as a cost
    // under SmallEnterprise. 1001 and 2202 have the same side in both, so they agree without
    // deciding anything. A 贷 on 1122 fits neither chart and blocks the confirmation.
    const auto confirmed = confirm_by_sides(test.guess, test.accounts, test.sides);
    EXPECT_EQ(confirmed.preset, test.preset);
    EXPECT_EQ(confirmed.sure, test.sure);
    // The reason is checked just for confirmed guesses. The cases that expect one all expect
    // Enterprise, so the text can name that chart; a sure case for another preset would need its
    // own text.
    if (test.sure) {
      EXPECT_NE(confirmed.reason.find("余额方向与企业会计准则科目表一致"), std::string::npos);
    }
  }
  // A guess already sure is kept as it is.
  const std::vector<AccountSample> sure{{"6001", "主营业务收入"}, {"6401", "主营业务成本"}};
  // The 借 given for 6001 contradicts the enterprise chart, which puts income on 贷. The guess must
  // keep its certainty and its own reason all the same.
  const auto kept = confirm_by_sides(guess_direction_preset(sure), sure, {"借", "借"});
  EXPECT_TRUE(kept.sure);
  EXPECT_NE(kept.reason.find("6001主营业务收入"), std::string::npos);
}

// An empty side means no expectation, which is stricter than account_direction: 6001 under
// FirstDigit gets 贷 there and nothing here. A name can overrule the class, as with 进项税额, which is
// 借 although codes starting with 2 are otherwise 贷.
TEST(ChartOfAccounts, ExpectedSideByClassContraAndName) {
  const struct {
    DirectionPreset preset;
    const char* code;
    const char* name;
    const char* side;
  } cases[] = {
      {Enterprise, "6001", "主营业务收入", "贷"},
      {Enterprise, "6602", "管理费用", "借"},
      {Enterprise, "660201", "工资", "借"},
      {Enterprise, "5001", "生产成本", "借"},
      {Enterprise, "2202", "应付账款", "贷"},
      {Enterprise, "4001", "实收资本", "贷"},
      {SmallEnterprise, "5001", "主营业务收入", "贷"},
      {SmallEnterprise, "5602", "管理费用", "借"},
      {SmallEnterprise, "4001", "生产成本", "借"},
      {SmallEnterprise, "3001", "实收资本", "贷"},
      // Contra accounts: by the chart's ranges, and by name in any chart.
      {Enterprise, "1602", "累计折旧", "贷"},
      {Enterprise, "160201", "房屋", "贷"},
      {Enterprise, "1231", "坏账准备", "贷"},
      {SmallEnterprise, "1502", "累计折旧", "贷"},
      {FirstDigit, "1602", "累计折旧", "贷"},
      {Enterprise, "22210101", "进项税额", "借"},
      {Enterprise, "4201", "库存股", "借"},
      // Where the chart does not say.
      {Enterprise, "4104", "利润分配", ""},
      {SmallEnterprise, "3103", "本年利润", ""},
      {Enterprise, "6901", "以前年度损益调整", ""},
      {Enterprise, "3001", "清算资金往来", ""},
      {FirstDigit, "6001", "主营业务收入", ""},
      {Enterprise, "7001", "其他", ""},
      {Enterprise, "A01", "其他", ""},
      {Enterprise, "", "", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(preset_name(test.preset)) + " " + test.code + " " + test.name);
    EXPECT_EQ(expected_side(test.preset, test.code, test.name), test.side);
  }
}

TEST(ChartOfAccounts, SubAccountsFollowTheAccountTheirNameDecides) {
  // The older layout under the small-enterprise preset: its contra accounts
  // sit at codes the preset's ranges do not know.
  const std::vector<std::string_view> codes = {"1501", "1502", "150201", "1503",     "2171",
                                               "217101", "21710101", "3141", "314101", "5101"};
  // Codes, names and expected sides go together by position, so an entry added to one list must be
  // added to the others at the same place.
  const std::vector<std::string_view> names = {"固定资产", "累计折旧", "房屋", "工程物资", "应交税金",
                                               "应交增值税", "进项税额", "利润分配", "未分配利润", "主营业务收入"};
  const std::vector<std::string> expected = {"借", "贷", "贷", "借", "贷", "贷", "借", "", "", "贷"};
  // 150201 房屋 says nothing by its own name and takes 贷 from 1502 累计折旧 above it, while 1503 is back
  // to 借. 21710101 is decided by its own name, 进项税额, and not by its parents' 贷. 314101 inherits
  // the missing side of 3141 利润分配.
  EXPECT_EQ(expected_sides(SmallEnterprise, codes, names), expected);
  // Without names, the chart alone.
  const std::vector<std::string> by_chart = {"借", "借", "借", "借", "贷", "贷", "贷", "贷", "贷", "贷"};
  // An empty name list is allowed whatever the number of codes. Five sides change without names:
  // 1502 and 150201 become 借, 21710101 becomes 贷, and 3141 and 314101 get 贷 instead of nothing.
  EXPECT_EQ(expected_sides(SmallEnterprise, codes, {}), by_chart);
}

}  // namespace
}  // namespace tabrivo::mapping
