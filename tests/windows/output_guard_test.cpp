#include "batch/output_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/path_text.h"

namespace tabrivo::batch {
namespace {

// Names are UTF-16 on Windows: every Chinese name is text, only an
// unpaired surrogate is not, and the message shows it replaced.
TEST(WindowsOutputGuard, OutputNamesAreCheckedAsUtf16) {
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_EQ(output_path_problem(folder / common::path_from_utf8("前端数据.xlsx")), std::nullopt);
  const auto lone_surrogate = folder / std::filesystem::path(std::wstring(L"\u524D\xD800.xlsx"));
  const auto problem = output_path_problem(lone_surrogate);
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("前\xEF\xBF\xBD.xlsx"), std::string::npos) << *problem;
  EXPECT_NE(problem->find("UTF-8"), std::string::npos) << *problem;
}

// A folder with a Chinese name takes outputs; the device namespace and a
// missing folder do not.
TEST(WindowsOutputGuard, OutputFoldersAreCheckedOnWindowsPaths) {
  const auto folder = std::filesystem::temp_directory_path() / common::path_from_utf8("输出检查");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  EXPECT_EQ(output_folder_problem(folder / common::path_from_utf8("前端数据.xlsx")), std::nullopt);
  const struct {
    std::filesystem::path output;
    std::string named;
  } refused[] = {
      {std::filesystem::path(L"\\\\.\\C:\\out.xlsx"), "C:"},
      {folder / common::path_from_utf8("没有/前端数据.xlsx"), "没有"},
  };
  for (const auto& c : refused) {
    const auto problem = output_folder_problem(c.output);
    ASSERT_TRUE(problem.has_value()) << common::utf8_of(c.output);
    EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tabrivo::batch
