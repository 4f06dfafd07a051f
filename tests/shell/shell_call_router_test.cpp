/*
 * Checks how shell calls, given as a name and JSON arguments, become requests to a ShellFacilities
 * object and how its results become reply text. FakeShell stands in for the desktop: a test sets
 * the result, the helper call() routes one call through it, and the test then reads both the reply
 * and the request that was recorded. Refusals show as accepted being false.
 */
#include "app/bridge/shell_call_router.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/json.h"

namespace tabrivo::app {
namespace {

// Answers dialogs with prepared results and records what it was asked.
class FakeShell final : public ShellFacilities {
 public:
  // Left unset, these stand for a dialog closed without a choice, which the router must report as
  // the JSON text null.
  std::optional<std::vector<std::string>> folders;
  std::optional<std::string> save_path;
  FolderRequest folder_request;
  SaveRequest save_request;
  bool closed = false;

  void choose_folders(FolderRequest request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) override {
    folder_request = std::move(request);
    // Answers before returning, so call() can hand back the reply without an event loop.
    done(folders);
  }
  void choose_save_path(SaveRequest request,
                        std::function<void(std::optional<std::string>)> done) override {
    save_request = std::move(request);
    done(save_path);
  }
  void close_window() override { closed = true; }
};

CommandReply call(FakeShell& shell, std::string_view name, std::string_view arguments) {
  CommandReply reply;
  int replies = 0;
  // The callback writes to locals by reference, which holds only while the reply arrives before
  // route_shell_call returns. The count catches a call that is never answered as well as one
  // answered twice.
  route_shell_call(shell, name, arguments, [&](CommandReply outcome) {
    reply = std::move(outcome);
    ++replies;
  });
  EXPECT_EQ(replies, 1);
  return reply;
}

TEST(ShellCallRouter, FolderChooserPassesItsRequestAndReturnsPathsOrNull) {
  FakeShell shell;
  shell.folders = std::vector<std::string>{"/甲", "/b"};
  CommandReply reply = call(shell, "choose_folders", R"({"multiple":true,"defaultPath":"/data"})");
  EXPECT_TRUE(reply.accepted);
  EXPECT_EQ(Json::parse(reply.text), Json::array({"/甲", "/b"}));
  EXPECT_TRUE(shell.folder_request.multiple);
  EXPECT_EQ(shell.folder_request.start_folder, "/data");

  shell.folders.reset();
  // The earlier request had multiple set to true, so the check below also proves that absent
  // arguments fall back to defaults instead of keeping old values.
  reply = call(shell, "choose_folders", "{}");
  EXPECT_EQ(reply.text, "null");
  EXPECT_FALSE(shell.folder_request.multiple);
}

TEST(ShellCallRouter, SaveDialogGetsFiltersAndAddsTheMissingExtension) {
  FakeShell shell;
  shell.save_path = "/out/前端数据";
  const CommandReply reply = call(
      shell, "choose_save_path", R"({"filters":[{"name":"Excel 工作簿","extensions":["xlsx"]}]})");
  EXPECT_EQ(Json::parse(reply.text), "/out/前端数据.xlsx");
  ASSERT_EQ(shell.save_request.filters.size(), 1u);
  EXPECT_EQ(shell.save_request.filters[0].name, "Excel 工作簿");
  EXPECT_EQ(shell.save_request.filters[0].extensions, std::vector<std::string>{"xlsx"});

  shell.save_path.reset();
  EXPECT_EQ(call(shell, "choose_save_path", "{}").text, "null");
}

TEST(ShellCallRouter, FilterExtension) {
  const std::vector<FileFilter> excel{{"Excel 工作簿", {"xlsx"}}};
  struct Case {
    std::string path;
    std::string expected;
  };
  // The extension is compared without regard to case. Another extension is kept and added to, so
  // a.txt becomes a.txt.xlsx, and the dot in the folder name o.d does not count as one.
  const Case cases[] = {
      {"/o/a.xlsx", "/o/a.xlsx"},
      {"/o/a.XLSX", "/o/a.XLSX"},
      {"/o/a", "/o/a.xlsx"},
      {"/o/a.txt", "/o/a.txt.xlsx"},
      {"/o.d/a", "/o.d/a.xlsx"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_filter_extension(c.path, excel), c.expected);
  EXPECT_EQ(with_filter_extension("/o/a", {}), "/o/a") << "no filters: nothing to add";
}

TEST(ShellCallRouter, OpenUrlAcceptsOnlyWebAddresses) {
  // Only refusals are tried here, among them a missing url and an address with a space in it;
  // call() also checks that each refusal is still answered once.
  FakeShell shell;
  for (const std::string_view arguments :
       {R"({"url":"file:///etc/passwd"})", R"x({"url":"javascript:alert(1)"})x", R"({"url":""})",
        R"({"url":"http:// space"})", "{}"}) {
    EXPECT_FALSE(call(shell, "open_url", arguments).accepted) << arguments;
  }
}

TEST(ShellCallRouter, AppDataFolderCloseAndUnknownNames) {
  FakeShell shell;
  ::setenv("XDG_DATA_HOME", "/home/u/.data", 1);
  // Setting XDG_DATA_HOME makes the expected path independent of the user running the test. The
  // empty argument text shows that this call needs no JSON object.
  EXPECT_EQ(Json::parse(call(shell, "app_data_folder", "").text), "/home/u/.data/com.tabrivo.desktop");
  ::unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(call(shell, "close", "{}").text, "null");
  EXPECT_TRUE(shell.closed);

  const CommandReply unknown = call(shell, "format_disk", "{}");
  EXPECT_FALSE(unknown.accepted);
  EXPECT_EQ(unknown.text, "shell call format_disk not found");
  // Arguments that are valid JSON but not an object are refused even for a known name.
  EXPECT_FALSE(call(shell, "choose_folders", "[1]").accepted);
}

}  // namespace
}  // namespace tabrivo::app
