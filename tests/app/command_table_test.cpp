#include "app/command_table.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "app/commands/commands.h"
#include "common/display_error.h"
#include "recording_sink.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

using tabrivo::testing::call;
using tabrivo::testing::RecordingSink;

class CommandTableTest : public ::testing::Test {
 protected:
  CommandTableTest() { register_all_commands(table_); }

  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  RecordingSink sink_;
};

TEST_F(CommandTableTest, RegistersTheFourteenCommands) {
  EXPECT_EQ(table_.names(),
            (std::vector<std::string>{"cleaning_auxiliary", "cleaning_balance",
                                      "cleaning_chronological", "cleaning_subsidiary",
                                      "clear_data", "clear_readed_excel_file", "get_config",
                                      "get_file_info", "get_web_addresses", "open_file",
                                      "read_excel_file",
                                      "request_version", "save_config", "save_excel_file"}));
}

TEST_F(CommandTableTest, RejectsUnknownNamesAndBadArgumentsBeforeAnythingRuns) {
  struct Case {
    std::string name;
    std::string args;
    std::string rejection;
  };
  const std::string grid_args = R"("data":[[1]],"columns":[],"clearing":{},"selectType":"s")";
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
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name + " " + c.args);
    const CommandReply reply = call(table_, sink_, c.name, c.args);
    EXPECT_FALSE(reply.accepted);
    EXPECT_EQ(reply.text, c.rejection);
  }
  EXPECT_TRUE(sink_.events().empty()) << "a rejected call started a worker";
}

TEST_F(CommandTableTest, RepliesNullForTheStoreCommands) {
  EXPECT_EQ(call(table_, sink_, "clear_data").text, "null");
  const CommandReply reply =
      call(table_, sink_, "clear_readed_excel_file", R"({"path":"a.xlsx","old":"序时账","extra":1})");
  EXPECT_TRUE(reply.accepted);
  EXPECT_EQ(reply.text, "null");
}

TEST_F(CommandTableTest, RepliesAreWrittenAsJsonOrRejected) {
  table_.add("shapes", Runs::Task, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json::array({200, Json::array(), ""}); }};
  });
  table_.add("bare_integer", Runs::Task, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json(201); }};
  });
  table_.add("not_json", Runs::EventLoop, [](const Arguments&, const CommandContext&) {
    return BoundCommand{[] { return Json("\xff\xfe"); }};
  });
  table_.add("fails", Runs::Task, [](const Arguments&, const CommandContext&) {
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

// A worker command like read_excel_file: replies null at once, reports later.
void add_gated_worker(CommandTable& table, std::latch& gate) {
  table.add("gated_read", Runs::EventLoop, [&gate](const Arguments& arguments, const CommandContext&) {
    const std::string tag = arguments.string("tag");
    return BoundCommand{[] { return Json(); },
                        WorkerJob{"read_excel_error", [&gate, tag](EventSink& events) {
                                    gate.wait();
                                    if (tag == "bad") throw common::DisplayError("Failed to open .xlsx file");
                                    if (tag == "crash") throw std::runtime_error("bad_alloc somewhere");
                                    events.emit("balance_data", "\"" + tag + "\"");
                                  }}};
  });
}

TEST_F(CommandTableTest, WorkersReplyNullAtOnceAndReportLater) {
  std::latch gate(1);
  add_gated_worker(table_, gate);

  std::vector<CommandReply> replies;
  std::atomic<int> settled = 0;
  for (const char* tag : {"first", "second"}) {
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
  ASSERT_TRUE(sink_.wait_for(2));
  // Both workers have finished with the sink before the test ends.
  while (settled.load() < 2) std::this_thread::yield();
  auto events = sink_.events();
  std::sort(events.begin(), events.end(),
            [](const auto& a, const auto& b) { return a.payload_json < b.payload_json; });
  EXPECT_EQ(events[0].payload_json, "\"first\"");
  EXPECT_EQ(events[1].payload_json, "\"second\"");
}

TEST_F(CommandTableTest, AWorkerFailureBecomesItsErrorEvent) {
  std::latch open_gate(0);
  add_gated_worker(table_, open_gate);
  call(table_, sink_, "gated_read", R"({"tag":"bad"})");
  call(table_, sink_, "gated_read", R"({"tag":"crash"})");
  const auto events = sink_.events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].name, "read_excel_error");
  EXPECT_EQ(events[0].payload_json, "\"Failed to open .xlsx file\"");
  EXPECT_EQ(events[1].name, "read_excel_error");
  EXPECT_EQ(events[1].payload_json, Json(std::string(kUnexpectedErrorText)).dump());
}

}  // namespace
}  // namespace tabrivo::app
