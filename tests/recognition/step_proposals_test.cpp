// What recognition proposes for layouts a column mapping alone cannot read:
// two-row grouped headers, voucher fields on first lines only, period
// columns, amount + direction, code and name in one cell, voucher word and
// number, total rows, a signed single balance and a sheet holding only its
// header. Each case states the fields and the steps (compared by their
// JSON, row filters by op and column, since their words are a detail).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recognition/recognized_mapping.h"
#include "recognition/recognizer.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;
using steps::Cell;
using steps::Row;

// A cell with no value. Blank cells matter here: they show that a voucher's date and number stand
// on its first line only.
const Cell N = std::monostate{};
Cell T(const char* text) { return std::string(text); }
// Numbers are doubles, as a spreadsheet keeps them, so 2019.1 and 2019.10 are the same cell. The
// periods below depend on this.
Cell D(double value) { return value; }

SheetSample whole(std::vector<Row> rows) {
  SheetSample sample;
  for (const auto& row : rows) sample.columns = std::max(sample.columns, row.size());
  // Rows written short are filled up to the widest one, so the column numbers in the steps are
  // valid in each row.
  for (auto& row : rows) row.resize(sample.columns);
  sample.head = rows;
  // The tail repeats all rows from row 0, which marks the sheet as read to its end.
  sample.tail = SheetTail{0, rows};
  return sample;
}

// A column that a step reads shows up here as 不适用. The fields it gives stand in the "into" list of
// the step.
std::vector<std::string> fields(const Recognition& result) {
  std::vector<std::string> out;
  for (const auto& column : result.columns) out.push_back(column.field);
  return out;
}

// Reduces the proposals to the part the cases compare. Their order is kept, so steps proposed in
// another order count as a difference.
Json steps_of(const Recognition& result) {
  // Starts as an array, so a result without steps equals "[]" and not null.
  Json out = Json::array();
  for (const auto& proposed : result.steps) {
    // Works on a copy, which leaves the result untouched for the checks that follow.
    Json step = proposed.step;
    // Only a row filter is cut down to two keys. A step with another op is compared with all it
    // holds.
    if (step["op"] == "dropRows") step = Json{{"op", "dropRows"}, {"column", step["column"]}};
    out.push_back(std::move(step));
  }
  return out;
}

// The journal cases pass a balance style too, though their fields hold no balance. kSigned is also
// compared with the style that recognition proposes, so its spelling must match exactly.
constexpr std::string_view kTwoColumns = "余额分借贷两列";
constexpr std::string_view kDirectionColumns = "余额以借贷列反应方向";
constexpr std::string_view kSigned = "余额以正负反应借贷方向";

// A sheet with the fields and steps expected for it. Columns in the steps count from 0, as in the
// sheet.
struct Case {
  const char* name;
  MappingPage page;
  std::string_view style;
  std::vector<Row> rows;
  std::vector<std::string> fields;
  // Parsed before it is compared, so spacing plays no part. "[]" states that no step may be
  // proposed.
  const char* steps;  // JSON
};

// Besides the layouts that need a step, the cases hold near misses that must get none. Under 会计期间
// the text 2020.5 is split into year and month, while a plain 5 stays 会计月. A 辅助项 filled on one
// line of a voucher is not filled down, because the date and number beside it stand on each line.
TEST(ProposeSteps, ReadsEachLayoutAndProposesItsSteps) {
  // In the first voucher sheet the date, the number and 附件数 are blank on each second line, which
  // gives the columns [0,1,7]. The amounts in columns 5 and 6 have blanks as well, but there a
  // blank means that the line is booked on the other side. Filling it down would put 18 on both
  // sides of one line.
  const Case cases[] = {
      {"余额 group over 方向 + 金额 is the closing balance, 期初 the opening",
       MappingPage::Balance,
       kDirectionColumns,
       {{T("科目编码"), T("科目名称"), T("期初"), N, T("本期发生"), N, T("余额"), N},
        {N, N, T("方向"), T("金额"), T("借方"), T("贷方"), T("方向"), T("金额")},
        {T("1001"), T("库存现金"), T("借"), D(10), D(5), D(3), T("借"), D(12)},
        {T("2202"), T("应付账款"), T("贷"), D(30), D(0), D(10), T("贷"), D(40)}},
       {"科目编号", "科目名称", "期初方向", "期初余额", "借方发生额", "贷方发生额", "期末方向", "期末余额"},
       "[]"},
      {"voucher fields on first lines only are filled down, amounts are not",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方"), T("附件数")},
        {T("2021-05-06"), T("12"), T("报销"), T("6602"), T("管理费用"), D(18), N, D(3)},
        {N, N, T("报销"), T("1001"), T("库存现金"), N, D(18), N},
        {T("2021-05-08"), T("13"), T("付款"), T("2202"), T("应付账款"), D(50), N, D(1)},
        {N, N, T("付款"), T("1002"), T("银行存款"), N, D(50), N}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额", "不适用"},
       R"([{"op":"fillDown","columns":[0,1,7]}])"},
      {"a customer column filled on one line of a voucher is no voucher field",
       MappingPage::Journal,
       kTwoColumns,
       {{T("制单日期"), T("凭证编号"), T("摘要"), T("科目编码"), T("科目名称"), T("辅助项"), T("借方金额"), T("贷方金额")},
        {T("2023-03-01"), T("0001"), T("销售"), T("1122"), T("应收账款"), T("客户：北京华联"), D(113), N},
        {T("2023-03-01"), T("0001"), T("销售"), T("6001"), T("主营业务收入"), N, N, D(100)},
        {T("2023-03-01"), T("0001"), T("销售"), T("2221"), T("应交税费"), N, N, D(13)}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "不适用", "借方发生额", "贷方发生额"},
       "[]"},
      {"a date only on first lines while the voucher number is on every line",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2021-05-06"), T("12"), T("报销"), T("6602"), T("管理费用"), D(18), N},
        {N, T("12"), T("报销"), T("1001"), T("库存现金"), N, D(18)},
        {T("2021-05-08"), T("13"), T("付款"), T("2202"), T("应付账款"), D(50), N},
        {N, T("13"), T("付款"), T("1002"), T("银行存款"), N, D(50)}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       R"([{"op":"fillDown","columns":[0]}])"},
      {"every line filled: nothing to fill down",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2021-05-06"), T("12"), T("报销"), T("6602"), T("管理费用"), D(18), N},
        {T("2021-05-06"), T("12"), T("报销"), T("1001"), T("库存现金"), N, D(18)}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       "[]"},
      {"a period column 2020.5 (text) is split into 会计年 and 会计月, never read as 会计月",
       MappingPage::Journal,
       kTwoColumns,
       {{T("会计期间"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2020.5"), T("1"), T("结转"), T("6401"), T("主营业务成本"), D(35), N},
        {T("2020.12"), T("1"), T("结转"), T("1405"), T("库存商品"), N, D(35)}},
       {"不适用", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       R"([{"op":"period","column":0,"into":["会计年","会计月"]}])"},
      {"period numbers and 2026年2期 and 2021-05 alike",
       MappingPage::AuxDetail,
       kTwoColumns,
       {{T("期间"), T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("客户编码"), T("客户名称"),
         T("借方"), T("贷方")},
        {D(2019.1), T("2019-10-08"), T("3"), T("预付"), T("1123"), T("预付账款"), T("K1"), T("甲"), D(6), N},
        {T("2026年2期"), T("2026-02-08"), T("4"), T("预付"), T("1123"), T("预付账款"), T("K1"), T("甲"), D(6), N},
        {T("2021-05"), T("2021-05-08"), T("5"), T("预付"), T("1123"), T("预付账款"), T("K1"), T("甲"), N, D(6)}},
       {"不适用", "记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "核算项目ID", "核算项目名称",
        "借方发生额", "贷方发生额"},
       R"([{"op":"period","column":0,"into":["会计年","会计月"]}])"},
      {"plain month numbers under 会计期间 stay 会计月",
       MappingPage::Journal,
       kTwoColumns,
       {{T("会计期间"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {D(5), T("1"), T("结转"), T("6401"), T("主营业务成本"), D(35), N},
        {D(5), T("1"), T("结转"), T("1405"), T("库存商品"), N, D(35)}},
       {"会计月", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       "[]"},
      {"one unsigned amount beside a 借/贷 column is split by direction",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("方向"), T("金额")},
        {T("2022-03-01"), T("1"), T("收款"), T("1002"), T("银行存款"), T("借"), D(113)},
        {T("2022-03-01"), T("1"), T("收款"), T("1122"), T("应收账款"), T("贷"), D(113)}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "不适用", "不适用"},
       R"([{"op":"splitByDirection","amount":6,"direction":5,"debit":["借"],"credit":["贷"],"into":["借方发生额","贷方发生额"]}])"},
      {"round amounts under a 金额 header, which read like codes, are still the amount to split",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证字"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借贷"), T("金额")},
        {T("20210503"), T("记"), T("0007"), T("采购钢材"), T("1403"), T("原材料"), T("借"), D(18000)},
        {T("20210503"), T("记"), T("0007"), T("采购钢材"), T("2202"), T("应付账款"), T("贷"), D(18000)},
        {T("20210511"), T("记"), T("0008"), T("销售"), T("1122"), T("应收账款"), T("借"), D(26000)},
        {T("20210511"), T("记"), T("0008"), T("销售"), T("6001"), T("主营业务收入"), T("贷"), D(26000)}},
       {"记账时间", "凭证种类", "凭证编号", "业务说明", "科目编号", "科目名称", "不适用", "不适用"},
       R"([{"op":"splitByDirection","amount":7,"direction":6,"debit":["借"],"credit":["贷"],"into":["借方发生额","贷方发生额"]}])"},
      {"a period written 2022年第3期 is split, not read as 会计月",
       MappingPage::Journal,
       kTwoColumns,
       {{T("会计期间"), T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2022年第3期"), T("2022-03-04"), T("1"), T("收回欠款"), T("1002"), T("银行存款"), D(5), N},
        {T("2022年第3期"), T("2022-03-04"), T("1"), T("收回欠款"), T("1122"), T("应收账款"), N, D(5)}},
       {"不适用", "记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       R"([{"op":"period","column":0,"into":["会计年","会计月"]}])"},
      {"code and name in one cell, with a space or none",
       MappingPage::Balance,
       kSigned,
       {{T("科目"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1002.01 工商银行"), D(1), D(2), D(3), D(0)},
        {T("101001行政办公室"), D(1), D(0), D(0), D(1)}},
       {"不适用", "期初数", "借方发生额", "贷方发生额", "期末数"},
       R"([{"op":"splitCodeName","column":0,"into":["科目编号","科目名称"]}])"},
      {"item code and name in one cell on the auxiliary balance",
       MappingPage::AuxBalance,
       kSigned,
       {{T("科目编码"), T("科目名称"), T("客户"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1122"), T("应收账款"), T("0101 杭州启明科技"), D(3), D(1), D(0), D(4)},
        {T("1122"), T("应收账款"), T("0102 绍兴鼎新纺织"), D(0), D(2), D(2), D(0)}},
       {"科目编号", "科目名称", "不适用", "期初数", "借方发生额", "贷方发生额", "期末数"},
       R"([{"op":"splitCodeName","column":2,"into":["核算项目编号","核算项目名称"]}])"},
      {"a bracketed item code before its name is split too",
       MappingPage::AuxBalance,
       kSigned,
       {{T("科目编码"), T("科目名称"), T("往来单位"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1122"), T("应收账款"), T("[C001]无锡恒通电子"), D(3), D(1), D(0), D(4)},
        {T("2202"), T("应付账款"), T("[S001]昆山金盛五金"), D(-7), D(7), D(2), D(-2)}},
       {"科目编号", "科目名称", "不适用", "期初数", "借方发生额", "贷方发生额", "期末数"},
       R"([{"op":"splitCodeName","column":2,"into":["核算项目编号","核算项目名称"]}])"},
      {"voucher words and numeric categories are split; a bare number is not",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证字号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2023-01-05"), T("04-0003"), T("采购"), T("1403"), T("原材料"), D(5), N},
        {T("2023-01-05"), T("记 - 12"), T("采购"), T("2202"), T("应付账款"), N, D(5)}},
       {"记账时间", "不适用", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       R"([{"op":"splitVoucher","column":1,"into":["凭证种类","凭证编号"]}])"},
      {"本月合计 and 本年累计 lines of a ledger are dropped",
       MappingPage::Journal,
       kTwoColumns,
       {{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
        {T("2023-01-05"), T("1"), T("提现"), T("1001"), T("库存现金"), D(5), N},
        {T("2023-01-05"), T("1"), T("提现"), T("1002"), T("银行存款"), N, D(5)},
        {T("2023-01-31"), N, T("本月合计"), N, N, D(5), D(5)},
        {T("2023-01-31"), N, T("本年累计"), N, N, D(5), D(5)},
        {T("2023-02-03"), T("1"), T("付款"), T("2202"), T("应付账款"), D(2), N}},
       {"记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"},
       R"([{"op":"dropRows","column":2}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = recognize(c.page, c.style, whole(c.rows));
    // Checked together with the steps: a column must be either mapped or read by a step, so a
    // split column that also kept a field would fail here.
    EXPECT_EQ(fields(result), c.fields);
    EXPECT_EQ(steps_of(result), Json::parse(c.steps));
    // A field that a step gives counts as found. The sheet with code and name in one cell maps no
    // column to 科目编号 or 科目名称, yet neither may be reported as missing.
    EXPECT_TRUE(result.missing.empty()) << Json(result.missing).dump();
  }
}

// The totals lie between two vouchers and not at the end of the sheet, so a count of bottom rows
// could not remove them.
TEST(ProposeSteps, SaysHowManyTotalRowsItDrops) {
  const auto result = recognize(MappingPage::Journal, kTwoColumns,
                                whole({{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
                                       {T("2023-01-05"), T("1"), T("提现"), T("1001"), T("库存现金"), D(5), N},
                                       {T("2023-01-31"), N, T("本月合计"), N, N, D(5), D(5)},
                                       {T("2023-01-31"), N, T("本年累计"), N, N, D(5), D(5)},
                                       {T("2023-02-28"), N, T("本月合计"), N, N, D(0), D(0)},
                                       {T("2023-03-02"), T("1"), T("提现"), T("1001"), T("库存现金"), D(5), N}}));
  // Stops the test here if the number of steps differs, since the lines below read the first step
  // without a check.
  ASSERT_EQ(result.steps.size(), 1U);
  // 本月合计 stands in the sheet twice and 本年累计 once, which makes 3. The reason shown to the user has
  // to give the same number.
  EXPECT_EQ(result.steps[0].rows, 3U);
  EXPECT_NE(result.steps[0].why.find("3行"), std::string::npos) << result.steps[0].why;
}

// The number 2019.1 may be January, or October with its last zero lost. This sheet has no date
// column to decide it, unlike the one above where 2019-10-08 stands beside the same number.
TEST(ProposeSteps, AnAmbiguousPeriodWithoutDatesIsUnsure) {
  const auto result = recognize(MappingPage::Journal, kTwoColumns,
                                whole({{T("会计期间"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
                                       {D(2019.1), T("1"), T("结转"), T("6401"), T("成本"), D(35), N},
                                       {D(2019.1), T("1"), T("结转"), T("1405"), T("库存商品"), N, D(35)}}));
  ASSERT_EQ(result.steps.size(), 1U);
  // The step is still proposed, as the column clearly holds periods. Only the reading of the month
  // is in doubt.
  EXPECT_TRUE(result.steps[0].unsure);
  // The doubt must also reach the list of unsettled parts, or a caller that looks only there would
  // take the month as certain.
  EXPECT_FALSE(unsettled_parts(result, MappingPage::Journal, kTwoColumns).empty());
}

// The sheet is passed with the two-column style but has a single 余额 column, and the -3000 in it
// shows that the sign carries the direction. The account numbers in 银行账号 must not be taken for
// account codes.
TEST(ProposeSteps, ASignedSingleBalanceGetsItsStyleAndTheFieldsItCannotGive) {
  const auto result = recognize(MappingPage::Balance, kTwoColumns,
                                whole({{T("科目编码"), T("科目名称"), T("银行账号"), T("余额")},
                                       {T("100201"), T("工商银行"), T("1202 0212"), D(458000.35)},
                                       {T("100202"), T("建设银行"), T("3305 0163"), D(-3000)}}));
  // The proposed style replaces the one passed in, and the fields below are those of the new
  // style: 期末数 and not 期末余额借方数.
  EXPECT_EQ(result.balance_style, std::string(kSigned));
  // A lone 余额 is the closing balance, so the opening one and both turnovers are what the sheet
  // cannot give.
  EXPECT_EQ(result.missing, (std::vector<std::string>{"期初数", "借方发生额", "贷方发生额"}));
  EXPECT_EQ(fields(result), (std::vector<std::string>{"科目编号", "科目名称", "不适用", "期末数"}));
  const auto unsettled = unsettled_parts(result, MappingPage::Balance, kTwoColumns);
  // Four entries fit one for the changed style and one for each of the three missing fields. Entry
  // 0 names the style, and entry 2 the second missing field, 借方发生额.
  ASSERT_EQ(unsettled.size(), 4U);
  EXPECT_NE(unsettled[0].find("余额以正负反应借贷方向"), std::string::npos) << unsettled[0];
  EXPECT_NE(unsettled[2].find("借方发生额"), std::string::npos) << unsettled[2];
}

// An export without any entries has a good header and no data. That is a reason to skip the sheet,
// not an error in reading it.
TEST(ProposeSteps, AHeaderOnlySheetIsNamedForSkippingNotFailed) {
  const auto result = recognize(MappingPage::Balance, kTwoColumns,
                                whole({{T("科目余额表"), N, N, N, N, N, N, N},
                                       {T("科目编码"), T("科目名称"), T("期初借方"), T("期初贷方"), T("本期借方"),
                                        T("本期贷方"), T("期末借方"), T("期末贷方")}}));
  EXPECT_TRUE(result.header_only);
  // The title and the header make 2 rows, counted although no data row follows them.
  EXPECT_EQ(result.before_num, 2U);
  EXPECT_TRUE(result.steps.empty());
  for (const auto& message : result.messages) EXPECT_NE(message.kind, "error") << message.text;
}

// Some accounts have no balance that shows their normal side, so the side has to come from a chart
// of accounts. The sheets differ only in their accounts, which decide whether a chart is needed
// and whether it can be told.
TEST(ProposeSteps, TellsTheChartOfAccountsWhereTheBalanceGivesNoDirections) {
  const Row header = {T("科目编码"), T("科目名称"), T("期初借方"), T("期初贷方"), T("本期借方"), T("本期贷方"),
                      T("期末借方"), T("期末贷方")};
  // Takes the accounts by value and puts the shared header in front of them, so each sheet below
  // lists its data rows only.
  const auto balance = [&](std::vector<Row> accounts) {
    accounts.insert(accounts.begin(), header);
    return recognize(MappingPage::Balance, kTwoColumns, whole(accounts));
  };
  // 6001 and 6401 have empty opening and closing balances and equal turnovers, 5 and 5 or 3 and 3.
  // The amounts therefore show no side, and only the codes with their names can tell the chart.
  const auto enterprise = balance({{T("1001"), T("库存现金"), D(1), N, D(0), D(0), D(1), N},
                                   {T("6001"), T("主营业务收入"), N, N, D(5), D(5), N, N},
                                   {T("6401"), T("主营业务成本"), N, N, D(3), D(3), N, N}});
  ASSERT_TRUE(enterprise.chart.has_value());
  EXPECT_TRUE(enterprise.chart->sure);
  EXPECT_EQ(enterprise.chart->preset, mapping::DirectionPreset::Enterprise);
  // The mapping carries the chart as the text "enterprise", not as the enum value.
  EXPECT_EQ(recognized_mapping(enterprise, MappingPage::Balance)["direction_preset"], "enterprise");
  // A chart that is sure leaves no question for the user.
  EXPECT_TRUE(unsettled_parts(enterprise, MappingPage::Balance, kTwoColumns).empty());

  // One account only one chart has is enough.
  const auto one = balance({{T("1001"), T("库存现金"), D(1), N, D(0), D(0), D(1), N},
                            {T("6602"), T("管理费用"), N, N, D(5), D(5), N, N}});
  ASSERT_TRUE(one.chart.has_value());
  EXPECT_TRUE(one.chart->sure);
  EXPECT_EQ(one.chart->preset, mapping::DirectionPreset::Enterprise);

  // Expenses under a chart nothing tells: the run must not guess.
  const auto untold = balance({{T("1001"), T("库存现金"), D(1), N, D(0), D(0), D(1), N},
                               {T("6699"), T("其他费用"), N, N, D(5), D(5), N, N}});
  ASSERT_TRUE(untold.chart.has_value());
  // The chart is present but not sure: the sheet needs one, and its accounts do not say which. No
  // value at all would mean that none is needed.
  EXPECT_FALSE(untold.chart->sure);
  const auto unsettled = unsettled_parts(untold, MappingPage::Balance, kTwoColumns);
  // Exactly one entry, so the chart is the only open question, and it names the setting that
  // answers it.
  ASSERT_EQ(unsettled.size(), 1U);
  EXPECT_NE(unsettled[0].find("direction_preset"), std::string::npos) << unsettled[0];

  // Assets and liabilities only: every chart agrees, nothing to tell.
  EXPECT_FALSE(balance({{T("1001"), T("库存现金"), D(1), N, D(0), D(0), D(1), N},
                        {T("2202"), T("应付账款"), N, D(5), D(0), D(0), N, D(5)}})
                   .chart.has_value());

  // A 借贷方向 column gives each account's side itself.
  const auto directed = recognize(MappingPage::Balance, kTwoColumns,
                                  whole({{T("科目编码"), T("科目名称"), T("方向"), T("期初借方"), T("期初贷方"),
                                          T("本期借方"), T("本期贷方"), T("期末借方"), T("期末贷方")},
                                         {T("6602"), T("管理费用"), T("借"), N, N, D(5), D(5), N, N}}));
  // The same 6602 without balances leads to a chart in the sheet above. Here the 方向 column says 借,
  // so nothing is left to look up.
  EXPECT_FALSE(directed.chart.has_value());
}

// One journal needs three steps at once: dates and voucher numbers on first lines only, 记-1 in one
// cell, and a 本月合计 line between the vouchers.
TEST(RecognizedMapping, CarriesTheStepsAndLeavesTotalRowsToTheirFilter) {
  const auto result = recognize(MappingPage::Journal, kTwoColumns,
                                whole({{T("日期"), T("凭证字号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
                                       {T("2023-01-05"), T("记-1"), T("提现"), T("1001"), T("库存现金"), D(5), N},
                                       {N, N, T("提现"), T("1002"), T("银行存款"), N, D(5)},
                                       {T("2023-01-31"), N, T("本月合计"), N, N, D(5), D(5)},
                                       {T("2023-02-01"), T("记-1"), T("提现"), T("1001"), T("库存现金"), D(5), N},
                                       {N, N, T("提现"), T("1002"), T("银行存款"), N, D(5)}}));
  const auto mapping = recognized_mapping(result, MappingPage::Journal);
  // The mapping is const, and reading a key it lacks is not defined there, so the test must stop
  // here when the steps are absent.
  ASSERT_TRUE(mapping.contains("steps"));
  std::vector<std::string> ops;
  for (const auto& step : mapping["steps"]) ops.push_back(step["op"]);
  // The order matters. The second line of a voucher has a blank 凭证字号 and gets its 记-1 by filling
  // down, so the split has to come later, or that line would have nothing to split.
  EXPECT_EQ(ops, (std::vector<std::string>{"fillDown", "splitVoucher", "dropRows"}));
  // The dropRows step already removes the total line, so no keyword is set for the same purpose.
  EXPECT_EQ(mapping["keywords"], "");
  // None of the three steps is in doubt, so the mapping can be used without a question to the
  // user.
  EXPECT_TRUE(unsettled_parts(result, MappingPage::Journal, kTwoColumns).empty());
}

}  // namespace
}  // namespace tabrivo::recognition
