/*
 * Exercises the function that writes the help bytes to a folder as temp_file.chm and
 * instructions.chm and returns the path of the second. The two files fail differently: trouble
 * with the temporary one is an error for the user, while a shown file that cannot be replaced
 * still yields its path.
 */
#include "help/help_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "expect_display_error.h"
#include "help_test_support.h"

namespace tabrivo::help {
namespace {

using testing::read_file;
using testing::write_file;

constexpr std::string_view kHelpFile = "ITSF new help";

class HelpFiles : public ::testing::Test {
 protected:
  std::filesystem::path temporary() const { return scratch_.path() / "temp_file.chm"; }
  std::filesystem::path shown() const { return scratch_.path() / "instructions.chm"; }

  testing::ScratchFolder scratch_;
};

TEST_F(HelpFiles, WritesAFreshCopyOverLongerOldFiles) {
  // The old text has 34 bytes and the new one 13, so a write that did not truncate would leave 21
  // old bytes at the end.
  write_file(temporary(), "an older and much longer help file");
  write_file(shown(), "an older and much longer help file");
  EXPECT_EQ(write_help_files(scratch_.path(), kHelpFile), shown());
  EXPECT_EQ(read_file(temporary()), kHelpFile);
  EXPECT_EQ(read_file(shown()), kHelpFile);
}

TEST_F(HelpFiles, DeletedCopyIsMadeAfresh) {
  write_help_files(scratch_.path(), kHelpFile);
  std::filesystem::remove(shown());
  write_help_files(scratch_.path(), kHelpFile);
  EXPECT_EQ(read_file(shown()), kHelpFile);
}

TEST_F(HelpFiles, FailedCopyStillNamesTheShownFile) {
  // instructions.chm cannot be replaced; the viewer shows what is there.
  std::filesystem::create_directory(shown());
  // A directory in the file's place blocks the copy even for root, which permission bits would
  // not.
  EXPECT_EQ(write_help_files(scratch_.path(), kHelpFile), shown());
  EXPECT_EQ(read_file(temporary()), kHelpFile);
}

TEST_F(HelpFiles, NeverWritesThroughALinkOrIntoAnotherUsersFile) {
  const std::filesystem::path victim = scratch_.path() / "victim.txt";
  write_file(victim, "precious");

  std::filesystem::create_symlink(victim, shown());
  EXPECT_EQ(write_help_files(scratch_.path(), kHelpFile), shown());
  EXPECT_EQ(read_file(victim), "precious");

  // The call above left a regular file here, and create_symlink fails on a name that exists.
  std::filesystem::remove(temporary());
  std::filesystem::create_symlink(victim, temporary());
  EXPECT_DISPLAY_ERROR(write_help_files(scratch_.path(), kHelpFile),
                       "Failed to create temporary file");
  EXPECT_EQ(read_file(victim), "precious");

  // Skips just the ownership check; the link checks above have already run.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another user needs root";
  std::filesystem::remove(temporary());
  write_file(temporary(), "someone else's");
  ASSERT_EQ(::chown(temporary().c_str(), 65534, 65534), 0);
  // Root can normally write to any file, so this refusal has to come from a look at the owner and
  // not from the permission bits.
  EXPECT_DISPLAY_ERROR(write_help_files(scratch_.path(), kHelpFile),
                       "Failed to create temporary file");
  EXPECT_EQ(read_file(temporary()), "someone else's");
}

TEST_F(HelpFiles, MissingFolderCannotTakeTheFile) {
  EXPECT_DISPLAY_ERROR(write_help_files(scratch_.path() / "gone", kHelpFile),
                       "Failed to create temporary file");
}

}  // namespace
}  // namespace tabrivo::help
