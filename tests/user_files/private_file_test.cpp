/*
 * Exercises replacing, creating, reading and locking a user's files against a real POSIX file
 * system. Each test builds its own PrivateFolder and works below it, so no files pass from one
 * test to the next. Content is mostly planted and inspected with write_bytes and read_bytes, apart
 * from the functions under test, so a mistake shared by a writer and its reader cannot hide.
 * Errors come in two forms: failed writes and locks throw std::system_error, while reads return a
 * FileRead whose status tells the cases apart.
 */
#include "user_files/private_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "other_user.h"
#include "private_folder.h"

namespace tabrivo::user_files {
namespace {

using ::tabrivo::testing_support::PrivateFolder;
using ::tabrivo::testing_support::read_bytes;
using ::tabrivo::testing_support::write_bytes;

// Counts direct entries without descending. Hidden names count too, since directory_iterator skips
// only "." and "..", so a leftover temporary file shows whatever it is called.
std::size_t entry_count(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(PrivateFile, ReplacesOrCreatesAndLeavesNothingBeside) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  replace_file(path, "first");
  EXPECT_EQ(read_bytes(path), "first");
  // The length 3 is explicit because a string made from the bare literal would stop at the zero
  // byte. Going from 5 bytes to 3 and then to 0 also shows that no tail of longer content stays
  // behind.
  replace_file(path, std::string("a\0b", 3));
  EXPECT_EQ(read_bytes(path), std::string("a\0b", 3));
  replace_file(path, "");
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(entry_count(folder.path()), 1U);
}

TEST(PrivateFile, FailedReplaceKeepsTheTargetAndRemovesTheNewFile) {
  const PrivateFolder folder;
  // A non-empty folder cannot be renamed over, so the write fails at the end.
  const auto path = folder.path() / "f.json";
  std::filesystem::create_directory(path);
  write_bytes(path / "inside", "kept");
  EXPECT_THROW(replace_file(path, "new"), std::system_error);
  EXPECT_EQ(read_bytes(path / "inside"), "kept");
  // The one entry is the folder f.json itself; a second would be the new file left by the failed
  // write.
  EXPECT_EQ(entry_count(folder.path()), 1U);

  EXPECT_THROW(replace_file(folder.path() / "absent" / "f.json", "new"), std::system_error);
}

TEST(PrivateFile, CreatesOnlyWhenNothingIsThere) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  EXPECT_TRUE(create_file_if_missing(path, "{}"));
  EXPECT_EQ(read_bytes(path), "{}");
  // Different content makes a second write visible: it would turn "saved" back into "{}".
  write_bytes(path, "saved");
  EXPECT_FALSE(create_file_if_missing(path, "{}"));
  EXPECT_EQ(read_bytes(path), "saved");
  // False is kept for a name already taken; a missing parent folder must throw instead.
  EXPECT_THROW(create_file_if_missing(folder.path() / "absent" / "f.json", "{}"),
               std::system_error);
}

TEST(PrivateFile, ReadsWholeFilesAndTellsMissingFromUnreadable) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  EXPECT_EQ(read_whole_file(path).status, ReadStatus::Missing);

  const std::string bytes = std::string(200'000, 'x') + std::string("\0\xff", 2);
  write_bytes(path, bytes);
  const FileRead read = read_whole_file(path);
  EXPECT_EQ(read.status, ReadStatus::Read);
  EXPECT_EQ(read.text, bytes);

  // A path through a regular file gives ENOTDIR, not ENOENT. Reporting it as Missing would tell
  // the caller that the file merely has to be made.
  EXPECT_EQ(read_whole_file(path / "below a file").status, ReadStatus::Failed);

  // Past the limit the file is refused, naming it, and not read into memory.
  EXPECT_EQ(read_whole_file(path, bytes.size()).status, ReadStatus::Read);
  // The limit is inclusive: this file has 200,002 bytes, so a limit of 200,002 reads it and
  // 200,001 refuses it.
  const FileRead too_large = read_whole_file(path, bytes.size() - 1);
  EXPECT_EQ(too_large.status, ReadStatus::Refused);
  EXPECT_TRUE(too_large.text.empty());
  EXPECT_NE(too_large.error.find(path.string()), std::string::npos) << too_large.error;
  EXPECT_NE(too_large.error.find("文件过大"), std::string::npos) << too_large.error;
}

TEST(PrivateFile, NewFilesAreTheUsersAlone) {
  const PrivateFolder folder;
  const auto replaced = folder.path() / "replaced";
  const auto created = folder.path() / "created";
  replace_file(replaced, "x");
  create_file_if_missing(created, "x");
  for (const auto& path : {replaced, created}) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U) << path;
  }
}

TEST(PrivateFile, ReadsRefuseWhatIsNotTheUsersOwnFile) {
  const PrivateFolder folder;
  const auto victim = folder.path() / "victim";
  write_bytes(victim, "secret");
  const auto link = folder.path() / "link";
  std::filesystem::create_symlink(victim, link);
  // Nobody writes to this fifo, so a reader that opened it in the ordinary blocking way would hang
  // here instead of refusing it.
  const auto fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::filesystem::path path;
    std::string text;
  };
  const Case cases[] = {
      {link, "已拒绝使用 " + link.string() + "：它是符号链接"},
      {fifo, "已拒绝使用 " + fifo.string() + "：它不是普通文件"},
      {folder.path(), "已拒绝使用 " + folder.path().string() + "：它不是普通文件"},
  };
  for (const Case& c : cases) {
    const FileRead read = read_whole_file(c.path);
    EXPECT_EQ(read.status, ReadStatus::Refused) << c.path;
    EXPECT_EQ(read.error, c.text);
    EXPECT_TRUE(read.text.empty());
  }
}

TEST(PrivateFile, ReadsRefuseAnotherUsersFile) {
  // Giving a file away takes root. Permission bits do not stop root from reading, so the refusal
  // has to come from the owner check.
  TABRIVO_SKIP_UNLESS_ROOT();
  const PrivateFolder folder;
  const auto theirs = folder.path() / "theirs";
  write_bytes(theirs, "their templates");
  testing_support::give_to_another_user(theirs);
  const FileRead read = read_whole_file(theirs);
  EXPECT_EQ(read.status, ReadStatus::Refused);
  EXPECT_EQ(read.error, "已拒绝使用 " + theirs.string() + "：它属于其他用户");
}

TEST(PrivateFile, WritesReplaceALinkInsteadOfWritingThroughIt) {
  const PrivateFolder folder;
  const auto victim = folder.path() / "victim";
  write_bytes(victim, "kept");
  const auto link = folder.path() / "f.json";
  std::filesystem::create_symlink(victim, link);
  replace_file(link, "new");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(link), "new");
  EXPECT_EQ(read_bytes(victim), "kept");

  const auto dangling = folder.path() / "dangling";
  // The target does not exist, so a check that followed the link would find nothing there and
  // creation would make would-be-made.
  std::filesystem::create_symlink(folder.path() / "would-be-made", dangling);
  EXPECT_FALSE(create_file_if_missing(dangling, "{}")) << "a link counts as something there";
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "would-be-made"));
}

TEST(FileLock, HoldsOffAnotherProcessUntilReleased) {
  const PrivateFolder folder;
  const auto lock_path = folder.path() / "f.lock";
  const auto record = folder.path() / "record";
  // Forked before the lock is taken: a child would otherwise share the
  // parent's lock through the inherited descriptor.
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child waits for the parent's byte before it asks for the lock. It leaves through _Exit so
  // that it neither returns into the test runner nor runs exit handlers inherited from the parent.
  if (child == 0) {
    char byte = 0;
    if (::read(locked[0], &byte, 1) != 1) std::_Exit(2);
    const FileLock lock(lock_path);
    write_bytes(record, "child had it");
    std::_Exit(0);
  }
  // The optional lets reset() release the lock at a chosen point, before waitpid; waiting while
  // still holding it would deadlock.
  std::optional<FileLock> held(std::in_place, lock_path);
  ASSERT_EQ(::write(locked[1], "x", 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(record)) << "the child took a held lock";
  held.reset();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(read_bytes(record), "child had it");
  ::close(locked[0]);
  ::close(locked[1]);

  // The old lock file has to go first, because create_symlink fails on a name that is taken.
  std::filesystem::remove(lock_path);
  std::filesystem::create_symlink(folder.path() / "elsewhere", lock_path);
  EXPECT_THROW(FileLock{lock_path}, std::system_error);
}

}  // namespace
}  // namespace tabrivo::user_files
