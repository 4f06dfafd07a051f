#include "common/temporary_beside.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "temp_folder.h"

namespace tabrivo::common {
namespace {

std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two writers aiming at one target (two runs into one folder) must each
// have a file of their own, and the last to finish leaves a whole file.
TEST(TemporaryBeside, WritersOfOneTargetNeverShareAFile) {
  const testing::TempFolder folder;
  const auto target = folder.path() / "前端数据-1.xlsx";
  TemporaryBeside first(target);
  TemporaryBeside second(target);
  EXPECT_NE(first.path(), second.path());
  EXPECT_EQ(first.path().parent_path(), folder.path());
  std::fputs("first", first.file());
  std::fputs("second", second.file());
  second.commit();
  EXPECT_EQ(content_of(target), "second");
  first.commit();
  EXPECT_EQ(content_of(target), "first");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(TemporaryBeside, AnAbandonedFileIsRemovedAndTheTargetKept) {
  const testing::TempFolder folder;
  const auto target = folder.path() / "out.xlsx";
  std::ofstream(target) << "earlier";
  {
    TemporaryBeside abandoned(target);
    std::fputs("half", abandoned.file());
  }
  EXPECT_EQ(content_of(target), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(TemporaryBeside, AMissingFolderThrows) {
  const testing::TempFolder folder;
  EXPECT_THROW(TemporaryBeside(folder.path() / "no" / "out.xlsx"), std::system_error);
}

}  // namespace
}  // namespace tabrivo::common
