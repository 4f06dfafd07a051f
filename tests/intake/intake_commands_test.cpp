// get_file_info and read_excel_file through the command table, as a page
// calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "common/json_document.h"
#include "store/conversion_store.h"
#include "table/table.h"
#include "temp_folder.h"
#include "xlsx_builder.h"

namespace tabrivo::app {
namespace {

// Keeps the events in order of arrival. Workers may emit while the test thread reads, so both
// methods take the lock.
class RecordingSink final : public EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    const std::lock_guard lock(mutex_);
    // The event name is copied because a view need not outlive the call; the payload is owned here
    // and can be moved.
    events_.emplace_back(std::string(event), std::move(payload_json));
  }
  // Returns a copy, so the caller can walk the list without holding the lock and later events do
  // not change what it sees.
  std::vector<std::pair<std::string, std::string>> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  // Mutable so that the const reader can lock it.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// Gives each test a command table of its own, with its own store and an event list that starts
// empty, so nothing carries over between tests.
class IntakeCommands : public ::testing::Test {
 protected:
  IntakeCommands() : tasks_(2), table_(tasks_, store_) { register_intake_commands(table_); }

  // Dispatches and waits until the reply and any worker event are out.
  CommandReply call(std::string_view name, const std::string& arguments_json) {
    // The document is handed over together with its root, which the arguments read from.
    auto document = common::JsonDocument::parse(arguments_json);
    const Arguments arguments(std::string(name), document, document->root());
    std::promise<void> settled;
    CommandReply reply;
    // The two callbacks capture locals by reference. That holds because call() does not return
    // until the second one has run.
    table_.dispatch(name, arguments, sink_, [&](CommandReply value) { reply = std::move(value); },
                    [&] { settled.set_value(); });
    // Waiting on the promise also orders the threads: whatever the callbacks and the worker wrote
    // before it was fulfilled can be read afterwards without a lock. A command that does not
    // report itself settled would leave the test waiting here.
    settled.get_future().wait();
    return reply;
  }

  // Writes a workbook whose single sheet is named Sheet1 and returns its full path. The default
  // row is the number 1 and a boolean, which reads back as [[1,true]].
  static std::string xlsx_file(
      const testing::TempFolder& folder, const std::string& name = "journal.xlsx",
      const std::string& sheet_data = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="b"><v>1</v></c></row>)") {
    const auto path = folder.path() / name;
    const auto bytes = testing::XlsxBuilder().sheet("Sheet1", sheet_data).build();
    // The stream is a temporary, so it is closed at the end of this statement, before the path is
    // handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The order of these members matters: the table is built from references to the runtime and the
  // store, so it is declared after them and destroyed before them.
  TaskRuntime tasks_;
  store::ConversionStore store_;
  CommandTable table_;
  RecordingSink sink_;
};

// The reply only says that the command was accepted. The sheet or the error follows as exactly one
// event, whose name comes from the sheet type on success and is read_excel_error otherwise.
TEST_F(IntakeCommands, ReadExcelFileRepliesNullThenSendsOneEventBySheetType) {
  const testing::TempFolder folder;
  const std::string path = xlsx_file(folder);
  const std::string empty = xlsx_file(folder, "empty.xlsx", "");
  // The cell points at shared string 7 in a workbook without shared strings. This is damage that
  // shows when the sheet is read, not when the file is opened.
  const std::string damaged = xlsx_file(folder, "damaged.xlsx", R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)");
  // One row past the 1,048,576 a sheet can have. It gets advice of its own instead of being called
  // damaged.
  const std::string too_long = xlsx_file(folder, "too_long.xlsx", R"(<row r="1048577"><c><v>1</v></c></row>)");
  struct Case {
    std::string path;
    std::string sheet;
    std::string sheet_type;
    std::string event;
    std::string payload;
  };
  // Sheet names are matched by exact letter case, so "sheet1" is not found. A payload is JSON as
  // well, which is why the error texts carry their own quotes. The journal is read again after
  // several failures to show that they leave the command usable, and the last case pairs an
  // unlisted sheet type with a missing file: the file is what gets reported.
  const Case cases[] = {
      {path, "Sheet1", "科目余额表", "balance_data", "[[1,true]]"},
      {path, "Sheet1", "序时账", "voucher_data", "[[1,true]]"},
      {path, "Sheet1", "辅助科目余额表", "auxiliary_data", "[[1,true]]"},
      {path, "Sheet1", "辅助明细账", "subsidiary_data", "[[1,true]]"},
      {path, "sheet1", "序时账", "read_excel_error",
       R"("journal.xlsx 中没有名为“sheet1”的工作表，请重新读取文件夹。")"},
      {path, "Sheet1", "", "read_excel_error", R"("没有可读取的文件")"},
      {empty, "Sheet1", "序时账", "voucher_data", "[]"},
      {damaged, "Sheet1", "序时账", "read_excel_error",
       R"("damaged.xlsx 的工作表“Sheet1”无法读取：文件已损坏（sheet XML: shared string index '7' out of range）。")"},
      {too_long, "Sheet1", "序时账", "read_excel_error",
       R"("too_long.xlsx 的工作表“Sheet1”无法读取：行数超过了一个工作表最多能有的1,048,576行，表格程序也无法打开它。)"
       R"(请把数据分到多个工作表，或导出为CSV文件后重试。")"},
      {folder.path().string() + "/gone.xlsx", "Sheet1", "序时账", "read_excel_error",
       R"("gone.xlsx 无法打开：文件无法读取，可能已被移动或删除。")"},
      {path, "Sheet1", "序时账", "voucher_data", "[[1,true]]"},
      {folder.path().string() + "/gone.xls", "Sheet1", "其他", "read_excel_error",
       R"("gone.xls 无法打开：文件无法读取，可能已被移动或删除。")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.sheet + " " + c.sheet_type);
    // The sink collects over all cases, so each one is measured against the count before its call.
    const std::size_t before = sink_.events().size();
    const Json arguments = {{"path", c.path}, {"sheet", c.sheet}, {"sheetType", c.sheet_type}};
    const CommandReply reply = call("read_excel_file", arguments.dump());
    EXPECT_TRUE(reply.accepted);
    EXPECT_EQ(reply.text, "null");
    const auto events = sink_.events();
    // Exactly one event more; as an assertion it also guards the back() calls below.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().first, c.event);
    EXPECT_EQ(events.back().second, c.payload);
  }
}

// Two sources of the suggestion, one file for each. The first file's name says what it is while
// its cells say nothing; the second has a neutral name, and its heading 凭证号 marks it as a journal.
TEST_F(IntakeCommands, GetFileInfoSuggestsEachSheetsType) {
  const testing::TempFolder folder;
  xlsx_file(folder, "科目余额表2023.xlsx");
  xlsx_file(folder, "export.xlsx", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>凭证号</t></is></c></row>)");
  const CommandReply reply = call("get_file_info", Json{{"folderPath", folder.path().string()}}.dump());
  ASSERT_TRUE(reply.accepted);
  std::map<std::string, std::string> suggested;
  // Kept in a variable because the loop below walks an element of it, which must not belong to a
  // temporary.
  const Json listing = Json::parse(reply.text);
  for (const auto& record : listing[1]) {
    suggested[std::filesystem::path(record["file_path"].get<std::string>()).filename().string()] = record["suggested_type"];
  }
  EXPECT_EQ(suggested, (std::map<std::string, std::string>{{"export.xlsx", "序时账"}, {"科目余额表2023.xlsx", "科目余额表"}}));
}

// The headings are an account code, a direction and one closing balance without separate debit and
// credit amounts, and the style follows from that direction column. The reply names the file by
// its bare name, not its path.
TEST_F(IntakeCommands, SuggestBalanceStyleNamesTheFile) {
  const testing::TempFolder folder;
  xlsx_file(folder, "余额表.xlsx",
            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>科目编码</t></is></c><c r="B1" t="inlineStr"><is><t>方向</t></is></c>)"
            R"(<c r="C1" t="inlineStr"><is><t>期末余额</t></is></c></row>)");
  const CommandReply reply = call("suggest_balance_style", Json{{"folderPath", folder.path().string()}}.dump());
  ASSERT_TRUE(reply.accepted);
  const Json guess = Json::parse(reply.text);
  EXPECT_EQ(guess["style"], "余额以借贷列反应方向");
  EXPECT_EQ(guess["file"], "余额表.xlsx");
  // The explanation must be there, but its wording is left open.
  EXPECT_FALSE(guess["why"].get<std::string>().empty());
}

// A missing argument is refused before any work starts. The file named here does not exist, and no
// event about that arrives, which shows that it was not looked for.
TEST_F(IntakeCommands, ReadExcelFileWithoutSheetTypeIsRejectedAndStartsNoWorker) {
  const CommandReply reply = call("read_excel_file", R"({"path":"a.xlsx","sheet":"Sheet1"})");
  EXPECT_FALSE(reply.accepted);
  EXPECT_TRUE(sink_.events().empty());
}

TEST_F(IntakeCommands, GetFileInfoEmptiesTheStoreAndRepliesWithTheList) {
  const testing::TempFolder folder;
  const std::string path = xlsx_file(folder);
  // Something must be in the store beforehand, or the check that it was emptied would prove
  // nothing.
  store_.store_balance(table::Table());
  const CommandReply reply = call("get_file_info", Json{{"folderPath", folder.path().string()}}.dump());
  ASSERT_TRUE(reply.accepted);
  // Compared as text, so the order of the members counts and a stray reason member would show.
  // Neither the name journal.xlsx nor its cells give a hint, hence the empty suggestion.
  EXPECT_EQ(reply.text, Json::array({200,
                                     Json::array({Json{{"file_path", path}, {"sheet_name", "Sheet1"}, {"sheet_type", ""},
                                                       {"suggested_type", ""}}}),
                                     ""})
                            .dump());
  EXPECT_FALSE(store_.balance().has_value());

  // The lock file makes the next scan fail. The store is filled again first, to show that it is
  // emptied even when the scan gives no list.
  std::ofstream(folder.path() / "~$journal.xlsx") << "owner";
  store_.store_balance(table::Table());
  const CommandReply failed = call("get_file_info", Json{{"folderPath", folder.path().string()}}.dump());
  EXPECT_EQ(failed.text, R"([201,[],"journal.xlsx 正在被其他程序打开，请保存并关闭后重试。"])");
  EXPECT_FALSE(store_.balance().has_value());
}

}  // namespace
}  // namespace tabrivo::app
