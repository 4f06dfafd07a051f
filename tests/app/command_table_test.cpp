/*
 * Checks what a caller can rely on from the command table: a call is rejected with a text before
 * any worker starts, or it is answered in JSON, and a worker command answers null first and
 * reports through the event sink later. The fixture joins a task runtime, a conversion store and a
 * table holding the real commands, and some tests add small commands of their own. Where timing
 * matters, a latch holds the workers until the test has looked at the replies or abandoned the
 * conversion. The store's conversion number and its tickets decide whether a late result still
 * counts.
 */
#include "app/command_table.h"
#include "app/platform/written_outputs.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <latch>
#include <thread>

#include "app/commands/commands.h"
#include "app/commands/worker_identity.h"
#include "common/display_error.h"
#include "recording_sink.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

using tabrivo::testing::call;
using tabrivo::testing::RecordingSink;

// The order of the members matters: table_ is built from tasks_ and store_, so both stand before
// it. sink_ comes last and is destroyed first, so a test must not end while a worker can still
// emit into it.
class CommandTableTest : public ::testing::Test {
 protected:
  CommandTableTest() { register_all_commands(table_); }

  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  RecordingSink sink_;
};

TEST_F(CommandTableTest, RegistersTheCommands) {
  // The names are compared as one ordered list, in alphabetical order. A new command has to be
  // added here at its sorted place.
  EXPECT_EQ(table_.names(),
            (std::vector<std::string>{"check_mapping", "cleaning_auxiliary", "cleaning_balance",
                                      "cleaning_chronological", "cleaning_subsidiary",
                                      "clear_data", "clear_readed_excel_file", "confirm_mapping",
                                      "get_config", "get_conversion", "get_file_info", "get_preferences", "get_remembered_mapping",
                                      "get_sheet_rows", "get_web_addresses", "list_output_files", "open_file", "open_output",
                                      "open_sheet", "preview_directions", "preview_steps", "read_excel_file", "recognize_sheet",
                                      "release_sheet", "request_version", "save_config", "save_excel_file",
                                      "save_preferences", "suggest_balance_style", "trust_sheet"}));
}

TEST_F(CommandTableTest, RejectsUnknownNamesAndBadArgumentsBeforeAnythingRuns) {
  struct Case {
    std::string name;
    std::string args;
    std::string rejection;
  };
  // A fragment without the outer braces, so that a case can close it as it is or append further
  // members. It has no filePath, which cleaning_chronological demands and cleaning_balance does
  // without.
  const std::string grid_args = R"("data":[[1]],"columns":[],"clearing":{},"selectType":"s")";
  // Names match exactly, case included. A missing member and one of the wrong type get different
  // texts, and null counts as the wrong type, not as missing. Nothing is converted: the string
  // "true" is no boolean and the string "1" is no whole number.
  const Case kCases[] = {
      {"read_excel", "{}", "command read_excel not found"},
      {"Clear_data", "{}", "command Clear_data not found"},
      {"", "{}", "command  not found"},
      {"get_file_info", "{}", "command get_file_info: missing argument folderPath"},
      {"get_file_info", R"({"folderPath":3})",
       "command get_file_info: argument folderPath must be a string"},
      {"get_file_info", R"({"folderPath":null})",
       "command get_file_info: argument folderPath must be a string"},
      {"clear_data", "[]", "command clear_data: the arguments must be a JSON object"},
      {"clear_readed_excel_file", R"({"path":"a.xlsx"})",
       "command clear_readed_excel_file: missing argument old"},
      {"read_excel_file", R"({"path":"a","sheet":"s","sheetType":1})",
       "command read_excel_file: argument sheetType must be a string"},
      {"cleaning_chronological", "{" + grid_args + "}",
       "command cleaning_chronological: missing argument filePath"},
      {"cleaning_balance", R"({"data":{},"columns":[],"clearing":{},"selectType":"s"})",
       "command cleaning_balance: argument data must be an array"},
      {"cleaning_auxiliary", R"({"data":[],"columns":[],"clearing":[],"selectType":"s","filePath":"f"})",
       "command cleaning_auxiliary: argument clearing must be an object"},
      {"save_config",
       R"({"fileName":"f","sheetName":"序时账","columns":[],"clearing":{},"borrowing":[],"checkbox":"true"})",
       "command save_config: argument checkbox must be a boolean"},
      {"save_excel_file", R"({"selectType":"余额分借贷两列"})",
       "command save_excel_file: missing argument filePath"},
      {"read_excel_file", R"({"path":"a","sheet":"s","sheetType":"序时账","requestId":7})",
       "command read_excel_file: argument requestId must be a string"},
      {"cleaning_balance", "{" + grid_args + R"(,"conversion":-1})",
       "command cleaning_balance: argument conversion must be a whole number from 0"},
      {"cleaning_balance", "{" + grid_args + R"(,"conversion":"1"})",
       "command cleaning_balance: argument conversion must be a whole number from 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name + " " + c.args);
    const CommandReply reply = call(table_, sink_, c.name, c.args);
    EXPECT_FALSE(reply.accepted);
    EXPECT_EQ(reply.text, c.rejection);
  }
  // The cases share one sink, so a single event from any of them would show here.
  EXPECT_TRUE(sink_.events().empty()) << "a rejected call started a worker";
}

TEST_F(CommandTableTest, RepliesNullForTheStoreCommands) {
  EXPECT_EQ(call(table_, sink_, "clear_data").text, "null");
  // The unknown member "extra" is ignored; what a command does not ask for is no reason to reject
  // the call.
  const CommandReply reply =
      call(table_, sink_, "clear_readed_excel_file", R"({"path":"a.xlsx","old":"序时账","extra":1})");
  EXPECT_TRUE(reply.accepted);
  EXPECT_EQ(reply.text, "null");
}

TEST_F(CommandTableTest, RepliesAreWrittenAsJsonOrRejected) {
  // The reply is written without spaces, and the empty array and the empty string inside it
  // survive as they are.
  table_.add("shapes", Runs::Task, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json::array({200, Json::array(), ""}); }};
  });
  table_.add("bare_integer", Runs::Task, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json(201); }};
  });
  // The bytes FF and FE cannot occur in UTF-8, so the string cannot be written as JSON. The
  // failure shows up after the command itself has succeeded, and still has to become a rejection
  // that names the command.
  table_.add("not_json", Runs::EventLoop, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json("\xff\xfe"); }};
  });
  table_.add("fails", Runs::Task, [](const Arguments&, const CommandContext&) {
    // The lambda only throws, so without the written return type it would be deduced as void. The
    // first text of the error becomes the rejection; the detail "errno 5" does not reach the
    // caller.
    return BoundCommand{[]() -> Json { throw common::DisplayError("读取失败", "errno 5"); }};
  });
  EXPECT_EQ(call(table_, sink_, "shapes").text, R"([200,[],""])");
  EXPECT_EQ(call(table_, sink_, "bare_integer").text, "201");
  const CommandReply not_json = call(table_, sink_, "not_json");
  EXPECT_FALSE(not_json.accepted);
  EXPECT_EQ(not_json.text, "command not_json: the reply cannot be written as JSON");
  const CommandReply fails = call(table_, sink_, "fails");
  EXPECT_FALSE(fails.accepted);
  EXPECT_EQ(fails.text, "读取失败");
}

// open_output shows only files a generation run of this process wrote: a
// page cannot make it open any other path, however it spells one.
TEST_F(CommandTableTest, OpenOutputRefusesPathsNoRunWrote) {
  // The record is reached through a function and not through the fixture, so this path stays
  // remembered after the test.
  written_outputs().remember({"/o/前端数据-1.xlsx"});
  // The third path has the remembered file name and begins with /o/, but resolves to /etc.
  // Comparing the name or the prefix alone would let it pass.
  for (const std::string path : {"/etc/passwd", "/o/前端数据-2.xlsx", "/o/../etc/前端数据-1.xlsx", ""}) {
    SCOPED_TRACE(path);
    const CommandReply reply =
        call(table_, sink_, "open_output", Json{{"path", path}, {"folder", true}}.dump());
    EXPECT_FALSE(reply.accepted);
    EXPECT_EQ(reply.text, "只能打开本程序生成的文件：“" + path + "”不是本次运行生成的文件。");
  }
  // Another spelling of the remembered path is recognised, since /o/./ and /o/ are the same
  // folder.
  EXPECT_TRUE(written_outputs().contains("/o/./前端数据-1.xlsx"));
  EXPECT_FALSE(call(table_, sink_, "open_output", R"({"path":"/o/前端数据-1.xlsx"})").accepted);  // no "folder"
}

// A worker command like read_excel_file: replies null at once, reports later.
void add_gated_worker(CommandTable& table, std::latch& gate) {
  // The job keeps a reference to the gate, so the caller's latch must outlive the worker.
  table.add("gated_read", Runs::EventLoop, [&gate](const Arguments& arguments, const CommandContext&) {
    // Read while the call is being bound and then copied into the job, which runs after this
    // handler has returned.
    const std::string tag = arguments.string("tag");
    return BoundCommand{[] { return Json(); },
                        WorkerJob{"read_excel_error", [&gate, tag](EventSink& events) {
                                    gate.wait();
                                    // Two kinds of failure: a DisplayError carries a text meant
                                    // for the page, while any other exception is reported with the
                                    // general text.
                                    if (tag == "bad") throw common::DisplayError("Failed to open .xlsx file");
                                    if (tag == "crash") throw std::runtime_error("bad_alloc somewhere");
                                    // The payload is JSON text, so the quotes are added by hand.
                                    // This suits tags that need no escaping.
                                    events.emit("balance_data", "\"" + tag + "\"");
                                  }}};
  });
}

TEST_F(CommandTableTest, WorkersReplyNullAtOnceAndReportLater) {
  std::latch gate(1);
  add_gated_worker(table_, gate);

  // Filled without a lock: the test relies on the reply callback running before dispatch returns.
  std::vector<CommandReply> replies;
  std::atomic<int> settled = 0;
  for (const char* tag : {"first", "second"}) {
    // dispatch is used directly because the test has to go on while both workers are held at the
    // gate.
    table_.dispatch("gated_read",
                    tabrivo::testing::parse_arguments("gated_read", std::string(R"({"tag":")") + tag + "\"}"),
                    sink_, [&](CommandReply reply) { replies.push_back(reply); },
                    [&] { ++settled; });
  }
  // Both replies are in before either worker may run.
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[0].text, "null");
  EXPECT_EQ(replies[1].text, "null");
  EXPECT_TRUE(sink_.events().empty());
  EXPECT_EQ(settled.load(), 0);

  gate.count_down();
  // The events can arrive before the settled callbacks have run. Those callbacks touch a local of
  // this test, hence the second wait below.
  ASSERT_TRUE(sink_.wait_for(2));
  // Both workers have finished with the sink before the test ends.
  while (settled.load() < 2) std::this_thread::yield();
  auto events = sink_.events();
  // Either worker may finish first, so the events are put in a fixed order before they are
  // compared.
  std::sort(events.begin(), events.end(),
            [](const auto& a, const auto& b) { return a.payload_json < b.payload_json; });
  EXPECT_EQ(events[0].payload_json, "\"first\"");
  EXPECT_EQ(events[1].payload_json, "\"second\"");
}

TEST_F(CommandTableTest, AWorkerFailureBecomesItsErrorEvent) {
  // A latch that starts at zero is already open, so the workers do not wait.
  std::latch open_gate(0);
  add_gated_worker(table_, open_gate);
  call(table_, sink_, "gated_read", R"({"tag":"bad"})");
  call(table_, sink_, "gated_read", R"({"tag":"crash"})");
  const auto events = sink_.events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].name, "read_excel_error");
  EXPECT_EQ(events[0].payload_json, "\"Failed to open .xlsx file\"");
  EXPECT_EQ(events[1].name, "read_excel_error");
  // The exception's own words, "bad_alloc somewhere", are replaced by the general text.
  EXPECT_EQ(events[1].payload_json, Json(std::string(kUnexpectedErrorText)).dump());
}

// A balance cleaning request that succeeds, with `extra` members appended.
std::string balance_cleaning(std::string_view extra, std::string_view code = "1001") {
  std::string columns;
  const char* titles[] = {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"};
  for (int key = 0; key < 7; ++key) {
    if (key > 0) columns += ',';
    // The dataKey is the position of the cell in the data row, so the seven titles must stay in
    // the order of the seven values below.
    columns += fmt::format(R"({{"background":"#efefef","dataKey":{},"title":"{}","label":"必选","width":160}})", key, titles[key]);
  }
  // Doubled braces are literal ones. `extra` lands straight after the last member, so it must be
  // empty or start with a comma, as in ,"conversion":5. The row's figures agree: 100 + 50 - 20 =
  // 130.
  return fmt::format(
      R"({{"data":[["{}","库存现金","借","100","50","20","130"]],"columns":[{}],)"
      R"("clearing":{{"year":2022,"account_num":"1000","account_name":"客商辅助","before_num":0,)"
      R"("after_num":0,"column_name":"","keywords":""}},"selectType":"余额以正负反应借贷方向"{}}})",
      code, columns, extra);
}

// A page tells its own call's outcome from an older one's by the request id.
TEST_F(CommandTableTest, AWorkersEventsEchoTheCallersRequestId) {
  call(table_, sink_, "cleaning_balance", balance_cleaning(R"(,"requestId":"r-1")"));
  call(table_, sink_, "cleaning_balance", balance_cleaning(""));
  // The file does not exist, so the error event is tested too. The id contains a quote, which has
  // to be escaped again when it is echoed.
  call(table_, sink_, "read_excel_file",
       R"({"path":"/no/such.xlsx","sheet":"s","sheetType":"序时账","requestId":"r-\"2"})");
  const auto events = sink_.events();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].name, "cleaned_balance");
  // With an id the payload is wrapped in an object beside it; without one, as in the next event,
  // the bare payload is sent.
  EXPECT_EQ(events[0].payload_json, R"({"requestId":"r-1","payload":""})");
  EXPECT_EQ(events[1].payload_json, R"("")") << "a call without an id is answered as before";
  EXPECT_EQ(events[2].name, "read_excel_error");
  EXPECT_EQ(Json::parse(events[2].payload_json).at("requestId"), "r-\"2");
  EXPECT_TRUE(Json::parse(events[2].payload_json).at("payload").is_string());
}

TEST_F(CommandTableTest, ACallNamingAnAbandonedConversionDoesNothing) {
  // Taken before clear_data, which moves the store on to another conversion number.
  const auto abandoned = store_.conversion();
  call(table_, sink_, "clear_data");
  EXPECT_EQ(call(table_, sink_, "get_conversion").text, std::to_string(store_.conversion()));
  // The outdated call is accepted, not rejected; it just leaves no event and no table behind.
  const CommandReply reply =
      call(table_, sink_, "cleaning_balance", balance_cleaning(fmt::format(R"(,"conversion":{})", abandoned)));
  EXPECT_TRUE(reply.accepted);
  call(table_, sink_, "read_excel_file",
       fmt::format(R"({{"path":"/no/such.xlsx","sheet":"s","sheetType":"序时账","conversion":{}}})", abandoned));
  EXPECT_TRUE(sink_.events().empty());
  EXPECT_FALSE(store_.balance().has_value());

  // The same request with the current number does store and report, so the number alone made the
  // difference above.
  call(table_, sink_, "cleaning_balance",
       balance_cleaning(fmt::format(R"(,"conversion":{})", store_.conversion())));
  ASSERT_EQ(sink_.events().size(), 1U);
  EXPECT_TRUE(store_.balance().has_value());
}

// The conversion is abandoned (返回, a new scan) while the worker runs: it
// neither stores nor sends anything, not even its failure.
TEST_F(CommandTableTest, AWorkerOfAnAbandonedConversionSendsNothing) {
  std::latch gate(1);
  // The conversion number is read while the call is bound, before the test clears the data. When
  // the gate opens, the job therefore carries a number that is no longer current.
  table_.add("gated_identified", Runs::EventLoop, [&gate](const Arguments& arguments, const CommandContext& context) {
    const bool fail = arguments.boolean("fail");
    return BoundCommand{[] { return Json(); },
                        identified_job(arguments, context, "read_excel_error",
                                       [&gate, fail](EventSink& events) {
                                         gate.wait();
                                         if (fail) throw common::DisplayError("读取失败");
                                         events.emit("balance_data", "[]");
                                       },
                                       context.store.conversion())};
  });
  // No event is expected, so the settled count is the one sign that both workers are done.
  std::atomic<int> settled = 0;
  for (const char* args : {R"({"fail":false})", R"({"fail":true})"}) {
    table_.dispatch("gated_identified", tabrivo::testing::parse_arguments("gated_identified", args), sink_,
                    [](CommandReply) {}, [&] { ++settled; });
  }
  call(table_, sink_, "clear_data");
  gate.count_down();
  while (settled.load() < 2) std::this_thread::yield();
  EXPECT_TRUE(sink_.events().empty());
}

// Two cleanings of one file: the older one, ending later, stores nothing but
// still ends with its event (the page's marker for it is released).
TEST_F(CommandTableTest, ACleaningSupersededByALaterOneOfTheSameFileStoresNothing) {
  // Issued before the cleaning below runs, this ticket plays the part of the older run of the same
  // slot.
  const auto ticket_of_older = store_.issue_ticket(store::Slot::Balance, "");
  call(table_, sink_, "cleaning_balance", balance_cleaning(R"(,"requestId":"newer")", "2002"));
  EXPECT_EQ(store_.store(ticket_of_older, table::Table()), store::StoreOutcome::Superseded);
  ASSERT_TRUE(store_.balance().has_value());
  // The one row belongs to the newer request; the empty table offered with the older ticket did
  // not replace it.
  EXPECT_EQ(store_.balance()->row_count(), 1U);
}

}  // namespace
}  // namespace tabrivo::app
