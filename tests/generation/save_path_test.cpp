/*
 * A requested path is turned into the file name a run numbers its outputs from, and each row of
 * the table pairs one request with its result. An existing folder, or a path ending in a
 * separator, gets 前端数据.xlsx appended; the other paths are kept, even when their folder is missing.
 * Requests and results are compared as UTF-8 texts under a temporary folder.
 */
#include "generation/save_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/path_text.h"
#include "temp_folder.h"

namespace tabrivo::generation {
namespace {

struct SavePathCase {
  const char* name;
  std::string requested;  // relative to the test's folder unless empty
  std::string expected;   // relative to the test's folder
};

class SavePath : public ::testing::TestWithParam<SavePathCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.path() / common::path_from_utf8("账套 2023"));
    std::ofstream(folder_.path() / "existing.xlsx") << "x";
  }
  // Joined as text, so a trailing separator reaches the function just as the row has it.
  std::string in_folder(const std::string& relative) const {
    return common::utf8_of(folder_.path()) + "/" + relative;
  }
  testing::TempFolder folder_;
};

TEST_P(SavePath, NamesTheFileTheRunWritesBeside) {
  const auto& example = GetParam();
  EXPECT_EQ(save_path_of(in_folder(example.requested)), in_folder(example.expected));
}

// gtest wants case names that are unique and made of letters, digits or underscores, which is why
// each row brings one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePath,
    ::testing::Values(
        SavePathCase{"AFileToBe", "账套 2023/三月.xlsx", "账套 2023/三月.xlsx"},
        SavePathCase{"AnExistingFile", "existing.xlsx", "existing.xlsx"},
        SavePathCase{"AFileInAFolderNotThere", "missing/out.xlsx", "missing/out.xlsx"},
        SavePathCase{"AnExistingFolder", "账套 2023", "账套 2023/前端数据.xlsx"},
        SavePathCase{"AFolderWithItsSeparator", "账套 2023/", "账套 2023/前端数据.xlsx"},
        SavePathCase{"AMissingFolderWithItsSeparator", "new/", "new/前端数据.xlsx"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(SavePathOf, LeavesAnEmptyPathEmpty) { EXPECT_EQ(save_path_of(""), ""); }

}  // namespace
}  // namespace tabrivo::generation
