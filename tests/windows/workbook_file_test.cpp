/*
 * Creates real files, a folder, a device path and a named pipe, then checks what open_checked
 * makes of them through the Win32 file layer. Successful opens are judged by size and first bytes,
 * refusals by the FailureCause that failure_opening draws out of the exception. The fixture gives
 * each test an empty folder under a Chinese name, so non-ASCII paths are exercised throughout.
 */
#include "intake/workbook_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>

#include "common/path_text.h"
#include "intake/workbook.h"

namespace tabrivo::intake {
namespace {

// An empty result means the open succeeded. Only WorkbookOpenError is turned into a cause; another
// exception type escapes and fails the test.
std::optional<FailureCause> failure_opening(const std::filesystem::path& path) {
  try {
    open_checked(path);
  } catch (const WorkbookOpenError& error) {
    return error.cause();
  }
  return std::nullopt;
}

class WindowsWorkbookFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / common::path_from_utf8("工作簿打开测试");
    // The folder name is fixed, so leftovers of a run that died before TearDown are cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// Exports carry Chinese names; the size comes from the handle.
TEST_F(WindowsWorkbookFile, OpensAChineseNamedFileWithItsSize) {
  const auto path = folder_ / common::path_from_utf8("序时账2023.csv");
  std::ofstream(path, std::ios::binary) << "日期,金额\r\n";
  OpenedFile opened = open_checked(path);
  EXPECT_EQ(opened.size, std::filesystem::file_size(path));
  // Three bytes are read into four zeroed ones, leaving the terminator EXPECT_STREQ needs; E6 97
  // A5 is the UTF-8 form of 日.
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 3, opened.file.get()), 3U);
  EXPECT_STREQ(bytes, "\xE6\x97\xA5");
}

// A file another program holds open for writing (Excel, the accounting
// system still exporting) is read, not refused as locked.
TEST_F(WindowsWorkbookFile, ReadsAFileAnotherProgramHoldsOpenForWriting) {
  const auto path = folder_ / common::path_from_utf8("打开中.csv");
  std::ofstream(path, std::ios::binary) << "a,b\r\n";
  // This handle has write access, so Windows refuses a second open that does not itself share
  // writing.
  HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(failure_opening(path), std::nullopt);
  ::CloseHandle(writer);
}

// Whatever is no disk file is refused by its type, and absence is told
// apart from it.
TEST_F(WindowsWorkbookFile, RefusesFoldersDevicesAndPipesAndReportsAbsence) {
  const auto subfolder = folder_ / common::path_from_utf8("子文件夹.xlsx");
  std::filesystem::create_directories(subfolder);
  const std::wstring pipe_name = L"\\\\.\\pipe\\tabrivo-workbook-file-test";
  // The pipe's name exists only while this handle is open, so it is closed after the loop.
  HANDLE pipe = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const struct {
    std::filesystem::path path;
    FailureCause cause;
  } cases[] = {
      {subfolder, FailureCause::NotRegularFile},
      {std::filesystem::path(L"\\\\.\\NUL"), FailureCause::NotRegularFile},
      {std::filesystem::path(pipe_name), FailureCause::NotRegularFile},
      {folder_ / common::path_from_utf8("没有这个文件.xlsx"), FailureCause::Unreadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_opening(c.path), c.cause) << common::utf8_of(c.path);
  }
  ::CloseHandle(pipe);
}

}  // namespace
}  // namespace tabrivo::intake
