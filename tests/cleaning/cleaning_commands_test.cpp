// The four cleaning commands end to end through the headless script runner:
// an immediate null reply, exactly one outcome event, the table stored on
// success and the store untouched on failure.
#include <gtest/gtest.h>

#include <sstream>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "cleaning_fixtures.h"
#include "store/conversion_store.h"

namespace tabrivo::cleaning {
namespace {

// Gives each test its own runtime, store and command table, so a store starts empty and the tests
// cannot affect one another. The test body drives commands through run and then inspects store_
// directly.
class CleaningCommands : public ::testing::Test {
 protected:
  // Runs script lines; returns the output lines.
  std::vector<Json> run(const std::vector<Json>& calls) {
    // The runner reads one JSON call per line and writes one JSON value per line. It is expected
    // to return 0 even when a command fails, because such failures are reported in the output
    // lines.
    std::stringstream input;
    for (const auto& call : calls) input << call.dump() << '\n';
    std::stringstream output;
    std::stringstream errors;
    EXPECT_EQ(app::run_script(input, output, errors, table_), 0) << errors.str();
    std::vector<Json> lines;
    for (std::string line; std::getline(output, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  // Order matters here: members are initialised in the order they are declared, and table_ is
  // built from the two above it.
  app::TaskRuntime tasks_{2};
  store::ConversionStore store_;
  app::CommandTable table_{tasks_, store_};

  void SetUp() override { app::register_all_commands(table_); }
};

// Builds one script call. The balance style is sent with every command, and filePath is left out
// when the path is empty, which suits cleaning_balance and lets a test omit a required argument.
Json call(std::string_view command, const Json& grid, const std::vector<std::string>& titles,
          std::string_view path = "") {
  Json args = {{"data", grid},
               {"columns", testing::mapping_for(titles)},
               {"clearing", testing::clearing_for()},
               {"selectType", "余额以正负反应借贷方向"}};
  if (!path.empty()) args["filePath"] = path;
  return {{"command", command}, {"args", args}};
}

// The reply comes first, then the one outcome event.
void expect_outcome(const std::vector<Json>& lines, std::size_t first, std::string_view command,
                    std::string_view event, const Json& payload) {
  // A fatal assertion in a helper leaves the helper but not the calling test, so the tests also
  // assert the total line count before they call it.
  ASSERT_GE(lines.size(), first + 2);
  EXPECT_EQ(lines[first], (Json{{"command", command}, {"reply", nullptr}}));
  EXPECT_EQ(lines[first + 1], (Json{{"event", event}, {"payload", payload}}));
}

const std::vector<std::string> kBalanceTitles = {"科目编号", "科目名称", "借贷方向", "期初数",
                                                 "借方发生额", "贷方发生额", "期末数"};
const std::vector<std::string> kJournalTitles = {"记账时间", "会计年", "会计月", "凭证种类",
                                                 "凭证编号", "业务说明", "科目编号",
                                                 "借方发生额", "贷方发生额"};
// 科目名称 is left out, so a successful cleaning shows that the auxiliary balance does not require it.
// The same holds for the detail titles below.
const std::vector<std::string> kAuxBalanceTitles = {
    "科目编号", "核算项目编号", "核算项目名称", "期初数", "借方发生额", "贷方发生额",
    "期末数", "核算项目类型编号", "核算项目类型名称"};
const std::vector<std::string> kAuxDetailTitles = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明", "科目编号",
    "核算项目ID", "核算项目名称", "借方发生额", "贷方发生额", "核算项目类型编号",
    "核算项目类型名称"};

TEST_F(CleaningCommands, BalanceIsStoredThenAnnounced) {
  // The header row is part of the data and must be filtered out by its code, leaving one stored
  // row with the closing amount 130.
  const Json grid = testing::grid_of({{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                     {"1001", "库存现金", "借", "100", "50", "20", "130"}});
  const auto lines = run({call("cleaning_balance", grid, kBalanceTitles)});
  ASSERT_EQ(lines.size(), 2U);
  expect_outcome(lines, 0, "cleaning_balance", "cleaned_balance", "");
  const auto stored = store_.balance();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(testing::texts_of(*stored, "科目编号"), std::vector<std::string>{"1001"});
  EXPECT_EQ(testing::floats_of(*stored, "期末数"), std::vector<double>{130.0});
}

// The same journal is sent under two paths and must produce two stored tables, so the path, not
// the content, is the key.
TEST_F(CleaningCommands, EachFileCleaningStoresUnderItsPath) {
  const Json journal = testing::grid_of({{"2022-01-28", "2022", "01", "记", "1", "摘要", "1001", "10", "0"}});
  const Json aux_balance = testing::grid_of({{"112201", "K1", "甲", "1", "2", "3", "0", "1000", "客商辅助"}});
  const Json aux_detail = testing::grid_of({
      {"2022-01-28", "2022", "01", "记", "1", "摘要", "1122", "K1", "甲", "10", "0", "1000", "客商辅助"}});
  const auto lines = run({call("cleaning_chronological", journal, kJournalTitles, "/a/j1.xlsx"),
                          call("cleaning_chronological", journal, kJournalTitles, "/a/j2.xlsx"),
                          call("cleaning_auxiliary", aux_balance, kAuxBalanceTitles, "/a/b.xlsx"),
                          call("cleaning_subsidiary", aux_detail, kAuxDetailTitles, "/a/d.xlsx")});
  // Four calls give two lines each, a reply and an event, so the pairs begin at 0, 2, 4 and 6.
  ASSERT_EQ(lines.size(), 8U);
  expect_outcome(lines, 0, "cleaning_chronological", "cleaned_chronological", "");
  expect_outcome(lines, 2, "cleaning_chronological", "cleaned_chronological", "");
  expect_outcome(lines, 4, "cleaning_auxiliary", "cleaned_auxiliary", "");
  expect_outcome(lines, 6, "cleaning_subsidiary", "cleaned_subsidiary", "");
  EXPECT_EQ(store_.journal_count(), 2U);
  // The nine mapped journal columns become eleven once cleaned, while the nine of the auxiliary
  // balance stay nine.
  EXPECT_EQ(store_.journal("/a/j1.xlsx")->column_count(), 11U);
  EXPECT_EQ(store_.aux_balance("/a/b.xlsx")->column_count(), 9U);
  EXPECT_EQ(testing::texts_of(*store_.aux_detail("/a/d.xlsx"), "比较"),
            std::vector<std::string>{R"("01""1""摘要""1122"10.00.01)"});
}

// Pairs a good call with a failing one for the balance and for the journal, then sends failing
// calls alone for the other two tables. A failed call must still give its null reply first, with
// the error event in place of the success event.
TEST_F(CleaningCommands, FailureSendsTheErrorEventAndKeepsTheEarlierTable) {
  const Json good = testing::grid_of({{"1001", "库存现金", "借", "1", "2", "3", "4"}});
  // The second row has one cell against seven in the first, and the message reports both counts.
  const Json ragged = testing::grid_of({{"1001", "库存现金", "借", "1", "2", "3", "4"}, {"1002"}});
  const Json journal = testing::grid_of({{"2022-01-28", "2022", "01", "记", "1", "摘要", "1001", "10", "0"}});
  auto no_code = kJournalTitles;
  // Index 6 is the account code, so after this no column maps to 科目编号.
  no_code[6] = "科目名称";
  const Json aux_balance = testing::grid_of({{"112201", "K1", "甲", "1", "2", "3", "0", "1000", "客商辅助"}});
  auto colliding = kAuxBalanceTitles;
  // Columns at index 1 and 2 now share one target. The message counts columns from one and so
  // names 2 and 3.
  colliding[2] = "核算项目编号";
  Json bad_keywords = call("cleaning_subsidiary", Json::array({Json::array(
                               {"d", "2022", "01", "记", "1", "s", "1122", "K", "甲", "1", "0",
                                "1000", "客商辅助"})}),
                           kAuxDetailTitles, "/a/d.xlsx");
  bad_keywords["args"]["clearing"]["column_name"] = "业务说明";
  // The bracket is never closed, which makes the keyword an invalid pattern. The error quotes the
  // keyword text as entered.
  bad_keywords["args"]["clearing"]["keywords"] = "小计#[合计";

  const auto lines = run({call("cleaning_balance", good, kBalanceTitles),
                          call("cleaning_balance", ragged, kBalanceTitles),
                          call("cleaning_chronological", journal, kJournalTitles, "/a/j.xlsx"),
                          call("cleaning_chronological", journal, no_code, "/a/j.xlsx"),
                          call("cleaning_auxiliary", aux_balance, colliding, "/a/b.xlsx"),
                          bad_keywords});
  // Six calls give twelve lines. The failures are the calls at index 1, 3, 4 and 5, hence the
  // pairs at 2, 6, 8 and 10.
  ASSERT_EQ(lines.size(), 12U);
  expect_outcome(lines, 2, "cleaning_balance", "balance_error",
                 "表格数据第 2 行只有 1 个单元格，少于第 1 行的 7 个");
  expect_outcome(lines, 6, "cleaning_chronological", "chronological_error",
                 "没有任何一列对应到“科目编号”");
  expect_outcome(lines, 8, "cleaning_auxiliary", "auxiliary_error",
                 "目标字段“核算项目编号”同时对应了第 2 列和第 3 列");
  expect_outcome(lines, 10, "cleaning_subsidiary", "subsidiary_error",
                 "关键字“小计#[合计”不是有效的匹配表达式，请检查其中的括号等特殊符号");
  // The failed balance grid had two rows, so one row here means that the earlier table is still in
  // place. The two counts of zero show that a failed first call leaves no entry behind.
  EXPECT_EQ(store_.balance()->row_count(), 1U);
  EXPECT_EQ(store_.journal("/a/j.xlsx")->row_count(), 1U);
  EXPECT_EQ(store_.aux_balance_count(), 0U);
  EXPECT_EQ(store_.aux_detail_count(), 0U);
}

// A rejected call gives a single line and no event, unlike a cleaning that fails, so two calls
// produce exactly two lines.
TEST_F(CleaningCommands, MissingArgumentsRejectTheCallWithoutAWorker) {
  // With no path given, filePath is absent from the arguments, and the rejection must mention it
  // by name.
  Json without_path = call("cleaning_subsidiary", Json::array(), kAuxDetailTitles);
  Json grid_as_text = call("cleaning_balance", Json::array(), kBalanceTitles);
  // The grid is replaced by a string that merely looks like one; it must be rejected, not parsed.
  grid_as_text["args"]["data"] = "[[1]]";
  const auto lines = run({without_path, grid_as_text});
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_TRUE(lines[0].contains("rejected"));
  EXPECT_NE(lines[0]["rejected"].get<std::string>().find("filePath"), std::string::npos);
  EXPECT_TRUE(lines[1].contains("rejected"));
}

}  // namespace
}  // namespace tabrivo::cleaning
