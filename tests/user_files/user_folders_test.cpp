// Where the per-user files go, and the checks that keep other users' folders
// and links out.
#include "user_files/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "expect_display_error.h"
#include "other_user.h"
#include "private_folder.h"
#include "user_files/owned_paths.h"

namespace tabrivo::user_files {
namespace {

using ::tabrivo::testing_support::PrivateFolder;

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
 public:
  // A null value unsets the variable, which is not the same as setting it to "". The old value is
  // copied because setenv may invalidate the pointer that getenv returned.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // No old_ means the variable was unset before, so it is unset again rather than left empty.
  // Several guards in one scope unwind in reverse order.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, at the end of its own scope.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Held as a bare pointer until the destructor runs, so the name must outlive the object; the
  // tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Uses lstat, so a link standing in for the folder would show its own mode. The mask 07777 keeps
// the set-id and sticky bits too, and a stray one makes the comparison with 0700 fail.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(UserFolders, DataHomeFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* data_home;
    const char* home;
    std::string expected;  // empty: no folder
  };
  // A relative or empty XDG_DATA_HOME counts as unset: "relative/data" with HOME=/home/u gives
  // /home/u/.local/share.
  const Case cases[] = {
      {"/data", "/home/u", "/data"},
      {"relative/data", "/home/u", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {"", "/home/u", "/home/u/.local/share"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const ScopedVariable data_home("XDG_DATA_HOME", c.data_home);
    const ScopedVariable home("HOME", c.home);
    if (c.expected.empty()) {
      // Qualified because the local guard data_home hides the function of that name.
      EXPECT_DISPLAY_ERROR(user_files::data_home(),
                           "找不到用户数据文件夹：请设置 HOME 或 XDG_DATA_HOME 环境变量");
    } else {
      EXPECT_EQ(user_files::data_home(), c.expected) << (c.data_home ? c.data_home : "(unset)");
    }
  }
}

TEST(UserFolders, DataFolderIsMadePrivateAndReused) {
  const PrivateFolder base;
  // The test does not make "share" itself, so data_folder() has to create both levels.
  const ScopedVariable data_home("XDG_DATA_HOME", (base.path() / "share").c_str());
  const std::filesystem::path folder = data_folder();
  EXPECT_EQ(folder, base.path() / "share" / "tabrivo");
  EXPECT_EQ(mode_of(folder), 0700U);
  EXPECT_EQ(data_folder(), folder);
}

TEST(UserFolders, WorkingFolderIsPrivateAndRemovedAtTheEnd) {
  const PrivateFolder base;
  const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  const ScopedVariable tmpdir("TMPDIR", base.path().c_str());
  // The process keeps one working folder, so one left from an earlier test would be returned here
  // instead of a new one under this TMPDIR.
  remove_working_folder();
  const std::filesystem::path folder = working_folder();
  EXPECT_EQ(folder.parent_path(), base.path());
  EXPECT_TRUE(folder.filename().string().starts_with("tabrivo-"));
  EXPECT_EQ(mode_of(folder), 0700U);
  EXPECT_EQ(working_folder(), folder) << "one folder for the whole process";
  remove_working_folder();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(UserFolders, WorkingFolderGoesUnderTheRuntimeFolderOnlyWhenItIsPrivate) {
  const PrivateFolder base;
  const std::filesystem::path runtime_folder = base.path() / "run";
  const std::filesystem::path temp_folder = base.path() / "tmp";
  std::filesystem::create_directories(temp_folder);
  ::mkdir(runtime_folder.c_str(), 0700);
  const ScopedVariable runtime("XDG_RUNTIME_DIR", runtime_folder.c_str());
  const ScopedVariable tmpdir("TMPDIR", temp_folder.c_str());

  remove_working_folder();
  EXPECT_EQ(working_folder().parent_path(), runtime_folder);
  // Without this removal the next call would return the folder already chosen and never look at
  // the changed mode.
  remove_working_folder();

  ::chmod(runtime_folder.c_str(), 0777);
  EXPECT_EQ(working_folder().parent_path(), temp_folder);
  remove_working_folder();
}

TEST(OwnedPaths, RefusesLinksFilesAndFoldersOpenToOthers) {
  const PrivateFolder base;
  const auto own = base.path() / "own";
  ::mkdir(own.c_str(), 0700);
  const auto link = base.path() / "link";
  std::filesystem::create_symlink(own, link);
  const auto file = base.path() / "file";
  testing_support::write_bytes(file, "");
  // The separate chmod matters because mkdir's mode is cut by the umask: with 022, asking for 0777
  // would give 0755, which others cannot write to.
  const auto shared = base.path() / "shared";
  ::mkdir(shared.c_str(), 0700);
  ::chmod(shared.c_str(), 0777);

  // The plain private folder passes, which shows that the refusals below come from each case and
  // not from the base folder.
  check_private_folder(own);
  struct Case {
    std::filesystem::path path;
    std::string reason;
  };
  const Case cases[] = {
      {link, "它是符号链接"},
      {file, "它不是文件夹"},
      {shared, "其他用户可以写入该文件夹"},
  };
  for (const Case& c : cases) {
    EXPECT_DISPLAY_ERROR(check_private_folder(c.path),
                         "已拒绝使用 " + c.path.string() + "：" + c.reason);
    // The name is already taken in each case, so the making function must refuse with the same
    // words rather than adopt what is there or tighten its mode.
    EXPECT_DISPLAY_ERROR(make_private_folder(c.path),
                         "已拒绝使用 " + c.path.string() + "：" + c.reason);
  }
}

TEST(OwnedPaths, RefusesAFolderOfAnotherUser) {
  TABRIVO_SKIP_UNLESS_ROOT();
  const PrivateFolder base;
  const auto theirs = base.path() / "theirs";
  ::mkdir(theirs.c_str(), 0700);
  testing_support::give_to_another_user(theirs);
  EXPECT_DISPLAY_ERROR(make_private_folder(theirs),
                       "已拒绝使用 " + theirs.string() + "：它属于其他用户");
}

}  // namespace
}  // namespace tabrivo::user_files
