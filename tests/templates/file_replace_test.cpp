/*
 * Tests the file primitives for saving settings: replacing a file as a whole, creating it only
 * when absent, and reading it with a status. Each test works in a folder of its own and checks
 * both the target's bytes and, where a replace could leave one behind, stray files next to it.
 */
#include "templates/file_replace.h"

#include <gtest/gtest.h>

#include <system_error>

#include "private_folder.h"

namespace tabrivo::templates::detail {
namespace {

using testing_support::PrivateFolder;
using testing_support::read_bytes;
using testing_support::write_bytes;

// Counts direct entries only, without descending. A temporary file left beside the target would
// raise the count above 1.
std::size_t entry_count(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(FileReplace, ReplacesOrCreatesAndLeavesNothingBeside) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  replace_file(path, "first");
  EXPECT_EQ(read_bytes(path), "first");
  // The explicit length keeps the NUL and the byte after it; from a plain literal the string would
  // end at "a".
  replace_file(path, std::string("a\0b", 3));
  EXPECT_EQ(read_bytes(path), std::string("a\0b", 3));
  replace_file(path, "");
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(entry_count(folder.path()), 1U);
}

TEST(FileReplace, FailedReplaceKeepsTheTargetAndRemovesTheNewFile) {
  const PrivateFolder folder;
  // A non-empty folder cannot be renamed over, so the write fails at the end.
  const auto path = folder.path() / "f.json";
  std::filesystem::create_directory(path);
  write_bytes(path / "inside", "kept");
  EXPECT_THROW(replace_file(path, "new"), std::system_error);
  EXPECT_EQ(read_bytes(path / "inside"), "kept");
  // The one entry is the folder f.json itself, so the new file written beside it is gone.
  EXPECT_EQ(entry_count(folder.path()), 1U);

  // A missing parent folder is an error and is not created on the way.
  EXPECT_THROW(replace_file(folder.path() / "absent" / "f.json", "new"), std::system_error);
}

TEST(FileReplace, CreatesOnlyWhenNothingIsThere) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  EXPECT_TRUE(create_file_if_missing(path, "{}"));
  EXPECT_EQ(read_bytes(path), "{}");
  // Different content is put there first, so an overwrite with "{}" would show.
  write_bytes(path, "saved");
  EXPECT_FALSE(create_file_if_missing(path, "{}"));
  EXPECT_EQ(read_bytes(path), "saved");
  EXPECT_THROW(create_file_if_missing(folder.path() / "absent" / "f.json", "{}"),
               std::system_error);
}

TEST(FileReplace, ReadsWholeFilesAndTellsMissingFromUnreadable) {
  const PrivateFolder folder;
  const auto path = folder.path() / "f.json";
  EXPECT_EQ(read_whole_file(path).status, ReadStatus::Missing);

  // The 200,002 bytes end in a NUL and 0xFF, so a read that stops early or insists on valid UTF-8
  // would fail the comparison.
  const std::string bytes = std::string(200'000, 'x') + std::string("\0\xff", 2);
  write_bytes(path, bytes);
  const FileRead read = read_whole_file(path);
  EXPECT_EQ(read.status, ReadStatus::Read);
  EXPECT_EQ(read.text, bytes);

  // Missing is kept for a path where nothing exists. A folder, or a path leading through a regular
  // file, counts as Failed.
  EXPECT_EQ(read_whole_file(folder.path()).status, ReadStatus::Failed);
  EXPECT_EQ(read_whole_file(path / "below a file").status, ReadStatus::Failed);
}

}  // namespace
}  // namespace tabrivo::templates::detail
