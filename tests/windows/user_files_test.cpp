// The Windows side of the per-user files: UTF-16 paths with Chinese names,
// the data and working folders from LOCALAPPDATA and TMP, and LockFileEx.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/display_error.h"
#include "common/path_text.h"
#include "user_files/owned_paths.h"
#include "user_files/private_file.h"
#include "user_files/user_folders.h"

namespace tabrivo::user_files {
namespace {

std::filesystem::path chinese(std::string_view utf8) { return common::path_from_utf8(utf8); }

// An empty path unsets the variable, because a null value deletes it; it does not bring back an
// earlier value. This changes the process environment, not the C runtime's copy that getenv reads.
void set_variable(const wchar_t* name, const std::filesystem::path& value) {
  SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

// A folder with a Chinese name under the temporary folder, removed after.
class WindowsUserFiles : public ::testing::Test {
 protected:
  // Clears what an aborted run may have left, which would make the first create_file_if_missing
  // return false. Removing an absent folder is no error.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / chinese("用户文件测试");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  // The working folder may lie below root_, so it is removed through its own function before the
  // tree around it goes.
  void TearDown() override {
    remove_working_folder();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
};

TEST_F(WindowsUserFiles, ReplaceAndReadInChineseFolders) {
  const auto folder = root_ / chinese("审计资料");
  make_private_folder(folder);
  const auto path = folder / chinese("映射.json");
  // The sizes run 5, 14, 0, so the file both grows and shrinks. From the second round on the
  // target exists, which a plain MoveFileW would refuse to overwrite.
  for (const std::string content : {"first", "second, longer", ""}) {
    replace_file(path, content);
    const FileRead read = read_whole_file(path);
    EXPECT_EQ(read.status, ReadStatus::Read) << read.error;
    EXPECT_EQ(read.text, content);
  }
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(read_whole_file(folder / chinese("没有.json")).status, ReadStatus::Missing);
}

TEST_F(WindowsUserFiles, CreateIfMissingKeepsWhatIsThere) {
  const auto path = root_ / chinese("记录.json");
  EXPECT_TRUE(create_file_if_missing(path, "one"));
  EXPECT_FALSE(create_file_if_missing(path, "two"));
  EXPECT_EQ(read_whole_file(path).text, "one");
}

TEST_F(WindowsUserFiles, RefusesFoldersAndLargeFilesNamingThem) {
  const auto folder = root_ / chinese("文件夹");
  std::filesystem::create_directories(folder);
  const FileRead as_file = read_whole_file(folder);
  // Any status but Read will do; the test leaves open how a folder is turned down.
  EXPECT_NE(as_file.status, ReadStatus::Read);

  const auto big = root_ / chinese("大.json");
  std::ofstream(big, std::ios::binary) << std::string(100, 'x');
  const FileRead read = read_whole_file(big, 10);
  EXPECT_EQ(read.status, ReadStatus::Refused);
  EXPECT_NE(read.error.find("大.json"), std::string::npos) << read.error;

  const auto plain = root_ / chinese("普通文件");
  std::ofstream(plain) << "x";
  try {
    check_private_folder(plain);
    FAIL() << "a file passed as a folder";
  } catch (const common::DisplayError& error) {
    EXPECT_NE(std::string(error.what()).find("普通文件"), std::string::npos) << error.what();
  }
}

TEST_F(WindowsUserFiles, DataFolderUnderLocalAppData) {
  const auto local = root_ / chinese("本地数据");
  std::filesystem::create_directories(local);
  set_variable(L"LOCALAPPDATA", local);
  const auto folder = data_folder();
  // The result is already held in folder, so the variable can be cleared before the checks.
  set_variable(L"LOCALAPPDATA", {});
  // Path comparison minds case even though Windows file names usually do not, so the capital
  // letter counts.
  EXPECT_EQ(folder, local / "Tabrivo");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(WindowsUserFiles, WorkingFolderIsNewUnderTmpAndRemoved) {
  const auto temp = root_ / chinese("临时");
  std::filesystem::create_directories(temp);
  // Windows looks at TMP before TEMP when it finds the temporary folder, so setting this one is
  // enough.
  set_variable(L"TMP", temp);
  const std::filesystem::path folder = working_folder();
  EXPECT_EQ(working_folder(), folder) << "the same folder on every call";
  set_variable(L"TMP", {});
  EXPECT_EQ(folder.parent_path(), temp);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // With a file inside, removing the folder succeeds only if its content is removed too.
  std::ofstream(folder / chinese("帮助.chm")) << "x";
  remove_working_folder();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(WindowsUserFiles, FileLockExcludesASecondHolder) {
  const auto lock_path = root_ / chinese("锁");
  std::atomic<bool> second_has_it{false};
  // Declared outside the block so that the first lock is released before join(); joining inside
  // would wait forever for a thread that waits for the lock.
  std::thread second;
  {
    const FileLock first(lock_path);
    // A thread is enough here, with no second process: LockFileEx locks belong to the file handle,
    // so two handles exclude each other within one process.
    second = std::thread([&] {
      const FileLock again(lock_path);
      second_has_it = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(second_has_it) << "taken while the first holder had it";
  }
  second.join();
  EXPECT_TRUE(second_has_it);
}

}  // namespace
}  // namespace tabrivo::user_files
