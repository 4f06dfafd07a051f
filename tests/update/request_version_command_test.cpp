// request_version through the command table, as a page calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "local_update_server.h"
#include "store/conversion_store.h"

namespace tabrivo::update {
namespace {

// Builds a new runtime, store and table for each call, so between two calls a test changes the
// reply through the environment. The table refers to the other two and must be declared after
// them.
std::string run_lines(const std::string& lines) {
  app::TaskRuntime tasks(2);
  store::ConversionStore store;
  app::CommandTable table(tasks, store);
  app::register_all_commands(table);
  std::istringstream input(lines);
  std::ostringstream output;
  std::ostringstream errors;
  EXPECT_EQ(app::run_script(input, output, errors, table), 0) << errors.str();
  return output.str();
}

TEST(RequestVersionCommand, RepliesWithABareInteger) {
  struct Case {
    std::string served_version;
    std::string expected_line;
  };
  // The first row gives 201 only while the program's own version is 0.1.9, so these versions have
  // to follow a version change.
  const Case kCases[] = {
      {"0.1.9", R"({"command":"request_version","reply":201})"},
      {"0.2.0", R"({"command":"request_version","reply":200})"},
  };
  for (const auto& c : kCases) {
    // Each case gets its own server and port, which is why the address variable is set again
    // inside the loop.
    const testing::LocalUpdateServer server(
        testing::answer(R"({"code":0,"data":")" + c.served_version + R"(","message":""})"));
    ::setenv("TABRIVO_UPDATE_URL", server.base_address().c_str(), 1);
    EXPECT_EQ(run_lines(R"({"command":"request_version","args":{}})"
                        "\n"),
              c.expected_line + "\n");
  }
  ::unsetenv("TABRIVO_UPDATE_URL");
}

TEST(GetWebAddressesCommand, NamesOnlyConfiguredPages) {
  ::unsetenv("TABRIVO_DOWNLOAD_PAGE_URL");
  ::unsetenv("TABRIVO_VIDEO_TUTORIAL_URL");
  // Both variables were cleared first, so values from the calling shell cannot leak in. An unset
  // address is replied as an empty text, not left out.
  const std::string call = "{\"command\":\"get_web_addresses\",\"args\":{}}\n";
  EXPECT_EQ(run_lines(call),
            R"({"command":"get_web_addresses","reply":{"download":"","videoTutorial":""}})"
            "\n")
      << "a build without addresses names no page";
  ::setenv("TABRIVO_DOWNLOAD_PAGE_URL", "https://download.example/new", 1);
  EXPECT_EQ(run_lines(call),
            R"({"command":"get_web_addresses","reply":{"download":"https://download.example/new","videoTutorial":""}})"
            "\n");
  ::unsetenv("TABRIVO_DOWNLOAD_PAGE_URL");
}

}  // namespace
}  // namespace tabrivo::update
