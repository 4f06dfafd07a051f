// save_excel_file end to end through the headless script runner: grids go
// through the cleaning commands into the store, then the run writes the
// import workbook into a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "common/json.h"
#include "generation/ooxml/workbook.h"
#include "store/conversion_store.h"
#include "user_files/user_folders.h"
#include "workbook_test_support.h"

namespace tabrivo::generation {
namespace {

// Builds one column entry per title, with dataKey as the position in the grid row. The title order
// must therefore follow the grid's columns: in a balance grid position 3 is the opening amount,
// whatever its own header calls it.
Json mapping_for(const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t position = 0; position < titles.size(); ++position) {
    columns.push_back({{"background", "#efefef"},
                       {"dataKey", position},
                       {"title", titles[position]},
                       {"label", "必选"},
                       {"width", 160},
                       {"padding", 0},
                       {"repeat", false}});
  }
  return columns;
}

Json cleaning_call(std::string_view command, const Json& grid, const std::vector<std::string>& titles,
                   std::string_view path = "") {
  const Json clearing = {{"year", 2023}, {"account_num", "1000"}, {"account_name", "客商辅助"},
                         {"before_num", nullptr}, {"after_num", nullptr}, {"column_name", ""},
                         {"keywords", ""}};
  Json args = {{"data", grid}, {"columns", mapping_for(titles)}, {"clearing", clearing},
               {"selectType", "余额以正负反应借贷方向"}};
  if (!path.empty()) args["filePath"] = path;
  return {{"command", command}, {"args", args}};
}

const std::vector<std::string> kBalanceTitles = {"科目编号", "科目名称", "借贷方向", "期初数",
                                                 "借方发生额", "贷方发生额", "期末数"};
// Nine titles for nine cells in a journal row, with the debit at index 7 and the credit at index
// 8. The journal grids below have no header row of their own.
const std::vector<std::string> kJournalTitles = {"记账时间", "会计年", "会计月", "凭证种类", "凭证编号",
                                                 "业务说明", "科目编号", "借方发生额", "贷方发生额"};

// Drives the commands in process against one store. Each call to run feeds in a new script, but
// store_ and the folders last for the whole test, so a test that loops over cases has to clear
// what the previous round left.
class SaveExcelFile : public ::testing::Test {
 protected:
  // The old value is copied into a string before setenv, since the pointer getenv returns may not
  // survive the change. TMPDIR has to be set before a command asks for the working folder.
  void SetUp() override {
    // The run's private working folder is made under the temporary folder;
    // keep it here.
    if (const char* previous = std::getenv("TMPDIR")) previous_tmpdir_ = previous;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    app::register_all_commands(table_);
  }

  // An unset variable and an empty one are different states, so an absent old value is restored by
  // unsetting.
  void TearDown() override {
    if (previous_tmpdir_) {
      ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  // Writes the calls as one JSON text per line and parses each output line back, events and
  // replies in the order they came out. The expected exit status is 0 even in tests where the save
  // ends in write_error or a call is rejected: those are reported in the lines, so callers must
  // look at them.
  std::vector<Json> run(const std::vector<Json>& calls) {
    std::stringstream input;
    for (const auto& call : calls) input << call.dump() << '\n';
    std::stringstream output;
    std::stringstream errors;
    EXPECT_EQ(app::run_script(input, output, errors, table_), 0) << errors.str();
    std::vector<Json> lines;
    for (std::string line; std::getline(output, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  // The path given is the name to number from: it asks for 前端数据.xlsx and the run writes
  // 前端数据-1.xlsx. Tests that need other arguments change their copy of the result.
  Json save_call() const {
    return {{"command", "save_excel_file"},
            {"args", {{"selectType", "余额以正负反应借贷方向"}, {"filePath", (out_.path() / "前端数据.xlsx").string()}}}};
  }

  std::optional<std::string> previous_tmpdir_;
  testing::TempDir temp_;
  testing::TempDir out_;
  app::TaskRuntime tasks_{2};
  store::ConversionStore store_;
  // Declared last because it is built from tasks_ and store_; members are constructed in this
  // order and destroyed in reverse, so both outlive the table.
  app::CommandTable table_{tasks_, store_};
};

TEST_F(SaveExcelFile, CleanedBalanceAndJournalBecomeOneImportWorkbook) {
  // The opening amount abc in the last row is no number, yet the run is expected to finish and
  // write the workbook.
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"},
                        {"1002", "银行存款", "借", "abc", "0", "0", "0"}};
  const Json journal = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "20", "0"},
                        {"2023-01-05", "2023", "1", "记", "1", "提现", "1002", "0", "20"}};
  const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles),
                          cleaning_call("cleaning_chronological", journal, kJournalTitles, "/data/序时账.xls"),
                          save_call()});
  ASSERT_GE(lines.size(), 5U);
  // Each of the two cleaning calls accounts for two output lines, so the lines of the save start
  // at index 4; the size check above keeps that offset valid.
  std::vector<Json> save_lines(lines.begin() + 4, lines.end());
  ASSERT_EQ(save_lines.back(), (Json{{"command", "save_excel_file"}, {"reply", nullptr}}));
  const Json finish = save_lines[save_lines.size() - 2];
  EXPECT_EQ(finish, (Json{{"event", "change_finish"}, {"payload", "生成前端数据完成，文件储存在：前端数据-*.xlsx"}}));
  std::vector<std::string> progress;
  for (const auto& line : save_lines) {
    // Reply lines have no event field; the default keeps them from being an error here.
    if (line.value("event", "") == "write_progress") progress.push_back(line["payload"]);
  }
  EXPECT_EQ(progress.front(), "请稍后…………正在检查所需数据的完整性…………");
  EXPECT_EQ(progress.back(), "1/1 文件创建全部完成，正在清理缓存，请稍后…………");
  EXPECT_EQ(progress.size(), 7U);

  const auto book = ooxml::Workbook::read_file(out_.path() / "前端数据-1.xlsx");
  EXPECT_EQ(book.sheet_names(),
            (std::vector<std::string>{"科目余额表-1", "凭证表-1", "核算项目余额表-1", "核算项目明细表-1"}));
  const auto& vouchers = book.sheet("凭证表-1");
  // Four heading rows plus two journal lines, in rows 5 and 6.
  EXPECT_EQ(vouchers.last_row(), 6U);
  // The run's template workbook is in this process's private working folder,
  // never loose in the shared temporary folder.
  EXPECT_TRUE(std::filesystem::exists(user_files::working_folder() / "template.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "template.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(out_.path() / "前端数据.xlsx"));
}

// Files of an earlier run beside the chosen path: the page is told which are
// there before it starts, and a higher-numbered one the run did not write is
// named in the finish text rather than passing for part of its output.
TEST_F(SaveExcelFile, NumberedFilesAlreadyThereAreListedAndStaleOnesNamed) {
  // Only a plain number after the chosen stem counts as an output: x is no number, 01 has a
  // leading zero and 其他 is another stem. The files are made as 3 then 1, while the listing must
  // give 1 then 3.
  for (const char* name : {"前端数据-3.xlsx", "前端数据-1.xlsx", "前端数据-x.xlsx", "前端数据-01.xlsx", "其他-2.xlsx"}) {
    std::ofstream(out_.path() / name) << "earlier run";
  }
  const Json list_call = {{"command", "list_output_files"},
                          {"args", {{"filePath", (out_.path() / "前端数据.xlsx").string()}}}};
  const auto listed = run({list_call});
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0]["reply"], (Json{(out_.path() / "前端数据-1.xlsx").string(),
                                     (out_.path() / "前端数据-3.xlsx").string()}));

  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"}};
  const Json journal = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "20", "0"}};
  const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles),
                          cleaning_call("cleaning_chronological", journal, kJournalTitles, "/data/序时账.xls"),
                          save_call()});
  ASSERT_GE(lines.size(), 2U);
  // Number 1 is rewritten by this run and goes unmentioned; number 3 is not, so it is named. The
  // near misses are left out of the warning as they were out of the listing.
  EXPECT_EQ(lines[lines.size() - 2],
            (Json{{"event", "change_finish"},
                  {"payload", "生成前端数据完成，文件储存在：前端数据-*.xlsx。注意：文件夹中另有之前生成的 前端数据-3.xlsx，"
                              "不属于本次结果，请勿一并导入"}}));
  // The old content was plain text, so a workbook that opens proves the file was replaced.
  EXPECT_NO_THROW(ooxml::Workbook::read_file(out_.path() / "前端数据-1.xlsx"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified. Sorting goes by UTF-8 bytes, which puts 其 before 前, and digits
  // before letters before 检.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"其他-2.xlsx", "前端数据-01.xlsx", "前端数据-1.xlsx", "前端数据-3.xlsx",
                                             "前端数据-manifest.json", "前端数据-x.xlsx", "前端数据-检查报告.html"}))
      << "a temporary file was left beside the outputs";
}

TEST_F(SaveExcelFile, MissingJournalEndsWithWriteErrorBeforeTheReply) {
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"}};
  const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles), save_call()});
  // Two lines for the cleaning, then progress, error and reply. The reply is null here just as
  // after a good save, so the event has to tell success from failure.
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[2], (Json{{"event", "write_progress"}, {"payload", "请稍后…………正在检查所需数据的完整性…………"}}));
  EXPECT_EQ(lines[3],
            (Json{{"event", "write_error"},
                  {"payload", "缺少序时账的数据，请根据文件选择目标数据表类型，设置完成对应关系并确定，等待数据处理完成后重试！"}}));
  EXPECT_EQ(lines[4], (Json{{"command", "save_excel_file"}, {"reply", nullptr}}));
}

// A run started from the pages writes the run record `tabrivo convert` writes,
// holding what the window knows (no job file; digests taken when it is
// written), and names it in the checks event; convert asks for none.
TEST_F(SaveExcelFile, TheRunRecordIsWrittenBesideTheOutputsUnlessTheCallerKeepsItsOwn) {
  // The amounts agree throughout: 1001 goes 100 + 50 - 20 = 130 and 1002 goes 0 + 20 - 50 = -30,
  // while 4001 keeps 100 on the credit side. The closing debit balances, 130 - 30, therefore match
  // the 100 of 4001.
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"},
                        {"1002", "银行存款", "借", "0", "20", "50", "-30"},
                        {"4001", "实收资本", "贷", "100", "0", "0", "100"}};
  // Summed by account, these lines give 1001 a debit of 50 and a credit of 20, and 1002 the
  // reverse, as in the balance table.
  const Json agreeing = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "50", "0"},
                         {"2023-01-05", "2023", "1", "记", "1", "提现", "1002", "0", "50"},
                         {"2023-01-06", "2023", "1", "记", "2", "存现", "1002", "20", "0"},
                         {"2023-01-06", "2023", "1", "记", "2", "存现", "1001", "0", "20"}};
  Json unbalanced = agreeing;
  // The credit of the last line becomes 25 against a debit of 20, so voucher 2 is out by 5.
  unbalanced[3][8] = "25";
  const auto journal_path = (out_.path() / "序时账.csv").string();
  std::ofstream(journal_path) << "不是真的表格，只为有个摘要";
  struct Case {
    std::string name;
    Json journal;  // null: none cleaned, so the run fails
    // Three states: empty leaves runRecord out of the call, and a record is expected just as with
    // true; false switches it off.
    std::optional<bool> write_record;
    std::string outcome;  // "" when no record is expected
    int exit_status;
  };
  // A failed check still ends in change_finish with its workbook written, and is told apart by
  // exit status 1. Status 2 goes with a run that produced no output.
  const Case kCases[] = {
      {"books agree", agreeing, std::nullopt, "change_finish", 0},
      {"a voucher does not balance", unbalanced, true, "change_finish", 1},
      {"the run fails", nullptr, std::nullopt, "error", 2},
      {"convert keeps its own", agreeing, false, "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto record_file = out_.path() / "前端数据-manifest.json";
    // The record of the round before would pass for this one's, and a journal left in the store
    // would let the case without one succeed.
    std::filesystem::remove(record_file);
    store_.clear_all();
    std::vector<Json> calls{cleaning_call("cleaning_balance", balance, kBalanceTitles, "/data/余额表.xls")};
    if (!c.journal.is_null()) calls.push_back(cleaning_call("cleaning_chronological", c.journal, kJournalTitles, journal_path));
    Json save = save_call();
    if (c.write_record) save["args"]["runRecord"] = *c.write_record;
    calls.push_back(save);
    const auto lines = run(calls);

    Json checks_event;
    for (const auto& line : lines) {
      if (line.value("event", "") == "generation_checks") checks_event = line["payload"];
    }
    if (c.outcome.empty()) {
      EXPECT_FALSE(std::filesystem::exists(record_file));
      ASSERT_TRUE(checks_event.is_object());
      EXPECT_FALSE(checks_event.contains("record"));
      continue;
    }
    std::ifstream in(record_file);
    ASSERT_TRUE(in.good()) << "no run record";
    const Json record = Json::parse(in);
    EXPECT_TRUE(record["job"].is_null());
    EXPECT_EQ(record["balanceStyle"], "余额以正负反应借贷方向");
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["exitStatus"], c.exit_status) << record["checks"].dump();
    // The record says error where the event is called write_error; a finished run uses one word
    // for both.
    EXPECT_EQ(record["messages"].back()["event"], c.outcome == "error" ? "write_error" : c.outcome);
    if (c.outcome == "error") {
      EXPECT_TRUE(record["outputs"].empty());
      EXPECT_TRUE(record["checks"].empty());
      EXPECT_TRUE(checks_event.is_null());
      continue;
    }
    // The inputs are the source sheets of the tables converted, each hashed.
    ASSERT_EQ(record["inputs"].size(), 2U);
    EXPECT_EQ(record["inputs"][0]["sheetType"], "科目余额表");
    // The missing balance source does not stop the run: it stays in the list with a null digest.
    EXPECT_TRUE(record["inputs"][0]["sha256"].is_null()) << "a path that is not there has no digest";
    EXPECT_EQ(record["inputs"][1]["path"], journal_path);
    EXPECT_EQ(record["inputs"][1]["sheetType"], "序时账");
    // A SHA-256 digest is 32 bytes, written as 64 hexadecimal characters. The journal file holds
    // only a line of prose; its rows came from the grid in the call.
    EXPECT_EQ(record["inputs"][1]["sha256"].get<std::string>().size(), 64U);
    EXPECT_EQ(record["mappings"][1]["source"], "page");
    ASSERT_EQ(record["outputs"].size(), 1U);
    EXPECT_EQ(record["outputs"][0]["path"], (out_.path() / "前端数据-1.xlsx").string());
    EXPECT_EQ(record["report"]["path"], (out_.path() / "前端数据-检查报告.html").string());
    // The same checks and rows the page was sent, and where the record is.
    EXPECT_EQ(record["checks"], checks_event["checks"]);
    EXPECT_EQ(record["rows"], checks_event["rows"]);
    EXPECT_EQ(checks_event["record"], record_file.string());
    EXPECT_TRUE(checks_event["record_error"].is_null());
    // Ties the exit status to its cause: status 1 must come with a failed voucher_balance check,
    // and status 0 must have none.
    const bool voucher_failed = std::any_of(record["checks"].begin(), record["checks"].end(), [](const Json& check) {
      return check["id"] == "voucher_balance" && check["status"] == "fail";
    });
    EXPECT_EQ(voucher_failed, c.exit_status == 1);
  }
}

// The save from the pages is refused, before anything is written, when it
// would write over what the run reads: a source named like one of its
// outputs, its report or its record. Nothing is replaced and no record is
// written.
TEST_F(SaveExcelFile, ASaveThatWouldReplaceASourceIsRefusedBeforeWriting) {
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"}};
  const Json journal = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "20", "0"}};
  for (const char* source : {"前端数据-1.xlsx", "前端数据-检查报告.html", "前端数据-manifest.json"}) {
    SCOPED_TRACE(source);
    // The folder is emptied each round, or the source of the last one would show up in the listing
    // at the end.
    std::filesystem::remove_all(out_.path());
    std::filesystem::create_directories(out_.path());
    store_.clear_all();
    const auto source_path = out_.path() / source;
    std::ofstream(source_path) << "the export as it was read";
    // The journal's filePath is what links the run to the file on disk; the grid carries the rows,
    // so the file's content need not be a table.
    const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles),
                            cleaning_call("cleaning_chronological", journal, kJournalTitles, source_path.string()),
                            save_call()});
    ASSERT_GE(lines.size(), 2U);
    // The message quotes the unnumbered path that was asked for, even where the clash comes from
    // the report or record named after it.
    EXPECT_EQ(lines[lines.size() - 2],
              (Json{{"event", "write_error"},
                    {"payload", "输出“" + (out_.path() / "前端数据.xlsx").string() + "”会覆盖输入文件“" +
                                    source_path.string() + "”，转换未开始。请换一个输出文件名或保存位置"}}));
    std::ifstream in(source_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the export as it was read");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out_.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{source});
  }
}

// Output folders that are no ordinary folder the user may write, and names
// the run writes that are taken by something other than a file.
TEST_F(SaveExcelFile, OutputFoldersThatAreNoOrdinaryFoldersAreRefused) {
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"}};
  const Json journal = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "20", "0"}};
  // A folder sits on the numbered name 2, which is enough to refuse 前端数据.xlsx in the fifth case.
  std::filesystem::create_directory(out_.path() / "前端数据-2.xlsx");
  std::ofstream(out_.path() / "a-file") << "x";
  struct Case {
    std::string output;
    std::string message;
  };
  const std::string out = out_.path().string();
  const std::vector<Case> cases = {
      {"/dev/full.xlsx", "保存位置“/dev”是系统的设备或内核文件夹，不能在其中保存文件，请换一个保存位置"},
      {"/proc/self/x.xlsx", "保存位置“/proc/self”是系统的设备或内核文件夹，不能在其中保存文件，请换一个保存位置"},
      {out + "/nowhere/x.xlsx", "保存位置“" + out + "/nowhere”不存在，请先创建该文件夹"},
      {out + "/a-file/x.xlsx", "保存位置“" + out + "/a-file”不是文件夹，请换一个保存位置"},
      {out + "/前端数据.xlsx", "“" + out + "/前端数据-2.xlsx”不是普通文件（而是文件夹、设备或管道等），无法写入，请换一个输出文件名或保存位置"},
      {out + "/x.txt", "输出“" + out + "/x.txt”必须是以 .xlsx 结尾的文件路径"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    store_.clear_all();
    Json save = save_call();
    save["args"]["filePath"] = c.output;
    const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles),
                            cleaning_call("cleaning_chronological", journal, kJournalTitles), save});
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2], (Json{{"event", "write_error"}, {"payload", c.message}}));
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/full-1.xlsx"));
}

// A run killed after its outputs and before its record must not leave the
// earlier run's record (and report) vouching for the new files: they are
// gone before the first output is written. The caller that keeps its own
// record (convert) stands for a run killed at that point.
TEST_F(SaveExcelFile, AnEarlierRunsRecordIsGoneBeforeTheNewOutputsAreWritten) {
  const Json balance = {{"科目编号", "科目名称", "方向", "期初", "借", "贷", "期末"},
                        {"1001", "库存现金", "借", "100", "50", "20", "130"}};
  const Json journal = {{"2023-01-05", "2023", "1", "记", "1", "提现", "1001", "20", "0"}};
  const auto record = out_.path() / "前端数据-manifest.json";
  const auto report = out_.path() / "前端数据-检查报告.html";
  std::ofstream(record) << R"({"outcome": "change_finish"})";
  std::ofstream(out_.path() / "elsewhere.html") << "kept";
  // The old report is a link, to find out whether writing the new one follows it.
  std::filesystem::create_symlink(out_.path() / "elsewhere.html", report);
  Json save = save_call();
  // With no record written by this run, a record found afterwards could only be the old one.
  save["args"]["runRecord"] = false;
  const auto lines = run({cleaning_call("cleaning_balance", balance, kBalanceTitles),
                          cleaning_call("cleaning_chronological", journal, kJournalTitles, "/data/序时账.xls"), save});
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[lines.size() - 2]["event"], "change_finish") << lines[lines.size() - 2].dump();
  EXPECT_TRUE(std::filesystem::exists(out_.path() / "前端数据-1.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(record)) << "the earlier run's record outlived the new outputs";
  // The new report replaced the link itself, not what it named.
  EXPECT_FALSE(std::filesystem::is_symlink(report));
  std::ifstream kept(out_.path() / "elsewhere.html");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// Without filePath the call is turned down: one rejected line stands in place of the events and
// the reply.
TEST_F(SaveExcelFile, MissingArgumentRejectsTheCall) {
  const auto lines = run({{{"command", "save_excel_file"}, {"args", {{"selectType", "余额分借贷两列"}}}}});
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_TRUE(lines[0].contains("rejected"));
}

}  // namespace
}  // namespace tabrivo::generation
