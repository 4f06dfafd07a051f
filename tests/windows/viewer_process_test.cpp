// Starting the help viewer on Windows: the file's path reaches the viewer
// whole (spaces, Chinese), its exit status comes back, a forced end is not
// a failure, and a bare name is never taken from the current folder.
#include "help/viewer_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "common/display_error.h"
#include "common/path_text.h"

namespace tabrivo::help::detail {
namespace {

std::filesystem::path child_program() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"windows_test_child.exe";
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::stringstream text;
  text << input.rdbuf();
  return text.str();
}

class WindowsViewerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / common::path_from_utf8("帮助 测试");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(WindowsViewerProcess, PassesThePathWholeAndReturnsTheStatus) {
  struct Case {
    const char* file;
    int status;
  };
  for (const Case& c : {Case{"帮助 文件.chm", 0}, Case{"打开失败.chm", 3}}) {
    const auto file = folder_ / common::path_from_utf8(c.file);
    const pid_t viewer = start_viewer(common::utf8_of(child_program()), file);
    EXPECT_EQ(wait_for_exit(viewer), c.status) << c.file;
    reap_viewer(viewer);
    std::filesystem::path seen = file;
    seen += L".seen";
    EXPECT_EQ(read_text(seen), common::utf8_of(file)) << c.file;
  }
}

TEST_F(WindowsViewerProcess, ForcedEndIsNotAFailure) {
  const pid_t viewer = start_viewer(common::utf8_of(child_program()), folder_ / common::path_from_utf8("等待.chm"));
  signal_viewer(viewer, /*force=*/true);
  EXPECT_EQ(wait_for_exit(viewer), 0);
  reap_viewer(viewer);
}

TEST_F(WindowsViewerProcess, UnknownOrPlantedProgramsAreNotStarted) {
  // A copy of a program in the current folder under a bare name is exactly
  // what a planted file looks like; it must not be found there.
  const auto planted = folder_ / L"planted_viewer.exe";
  std::filesystem::copy_file(child_program(), planted);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  for (const char* program : {"planted_viewer.exe", "no_such_viewer.exe"}) {
    try {
      start_viewer(program, folder_ / L"x.chm");
      ADD_FAILURE() << program << " was started";
    } catch (const common::DisplayError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Failed to execute ") + program);
    }
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace tabrivo::help::detail
