/*
 * Feeds scripts, one JSON command per line, through run_script in memory and compares the exit
 * status, the output and the error text. The fixture fills a command table once per test, and its
 * run helper turns each script string into a ScriptRun for the assertions. Streams are new for
 * each run, while the table, store and task runtime last for the whole test.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/commands/commands.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

struct ScriptRun {
  int status;
  std::string output;
  std::string errors;
};

class ScriptRunnerTest : public ::testing::Test {
 protected:
  ScriptRunnerTest() {
    register_all_commands(table_);
    // A worker command that reports with an event, as read_excel_file does.
    table_.add("echo_later", Runs::EventLoop, [](const Arguments& arguments, const CommandContext&) {
      // The first callable gives the immediate null reply; the worker job emits its event
      // separately. The job captures the text itself, not the arguments reference.
      return BoundCommand{[] { return Json(); },
                          WorkerJob{"read_excel_error", [text = arguments.string("text")](EventSink& events) {
                                      // The payload is one row with one cell, so 现金 is emitted as
                                      // [["现金"]].
                                      events.emit("balance_data", Json::array({Json::array({text})}).dump());
                                    }}};
    });
  }

  ScriptRun run(const std::string& script) {
    std::istringstream input(script);
    std::ostringstream output;
    std::ostringstream errors;
    const int status = run_script(input, output, errors, table_);
    return {status, output.str(), errors.str()};
  }

  // Declaration order matters: members are built top to bottom, and table_ is constructed from the
  // two above it.
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
};

// Each event must follow its own command's reply and precede the next one, so the order checks
// that worker output does not slip past later lines. The blank line yields no output, and
// rejections leave the status at 0.
TEST_F(ScriptRunnerTest, WritesOneLinePerReplyRejectionAndEventInOrder) {
  const ScriptRun result = run(
      "{\"command\": \"clear_data\"}\n"
      "\n"
      "{\"command\": \"echo_later\", \"args\": {\"text\": \"现金\"}}\n"
      "{\"command\": \"echo_later\", \"args\": {\"text\": \"银行\"}}\n"
      "{\"command\": \"nope\", \"args\": {}}\n"
      "{\"command\": \"clear_readed_excel_file\", \"args\": {\"path\": \"a\", \"old\": \"\"}}\n"
      "{\"command\": \"clear_data\", \"args\": 5}\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output,
            "{\"command\":\"clear_data\",\"reply\":null}\n"
            "{\"command\":\"echo_later\",\"reply\":null}\n"
            "{\"event\":\"balance_data\",\"payload\":[[\"现金\"]]}\n"
            "{\"command\":\"echo_later\",\"reply\":null}\n"
            "{\"event\":\"balance_data\",\"payload\":[[\"银行\"]]}\n"
            "{\"command\":\"nope\",\"rejected\":\"command nope not found\"}\n"
            "{\"command\":\"clear_readed_excel_file\",\"reply\":null}\n"
            "{\"command\":\"clear_data\",\"rejected\":\"command clear_data: the arguments must be a JSON object\"}\n");
}

TEST_F(ScriptRunnerTest, StopsWithStatusTwoAtAMalformedLine) {
  struct Case {
    std::string bad_line;
    std::string message;
  };
  // The last message stops at the parenthesis because parser detail follows it, which is why the
  // check below compares only a prefix of the errors.
  const Case kCases[] = {
      {"{\"command\": 5}", "tabrivo script: line 2: expected an object with a string \"command\"\n"},
      {"[\"clear_data\"]", "tabrivo script: line 2: expected an object with a string \"command\"\n"},
      {"{\"args\": {}}", "tabrivo script: line 2: expected an object with a string \"command\"\n"},
      {"{\"command\": \"clear_data\"", "tabrivo script: line 2: not valid JSON ("},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bad_line);
    const ScriptRun result =
        run("{\"command\":\"clear_data\"}\n" + c.bad_line + "\n{\"command\":\"clear_data\"}\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors.substr(0, c.message.size()), c.message);
    // Only the first line ran.
    EXPECT_EQ(result.output, "{\"command\":\"clear_data\",\"reply\":null}\n");
  }
}

TEST_F(ScriptRunnerTest, CarriesHugeArgumentTexts) {
  // 32 << 20 is 33,554,432 characters.
  const std::string path(32 << 20, 'x');  // a 32 MB argument
  // The raw pieces supply the quotes around the path, while the newline needs an ordinary literal
  // to be a real line end.
  const ScriptRun result = run(R"({"command":"clear_readed_excel_file","args":{"path":")" + path +
                               R"(","old":"序时账"}})" + "\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "{\"command\":\"clear_readed_excel_file\",\"reply\":null}\n");
}

}  // namespace
}  // namespace tabrivo::app
