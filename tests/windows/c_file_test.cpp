#include "common/c_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "common/path_text.h"

namespace tabrivo::common {
namespace {

// The readers open workbooks through this; a narrow fopen would not find a
// file whose name the ANSI code page cannot spell.
TEST(WindowsCFile, OpensChineseNamesAndReportsAbsence) {
  const auto folder = std::filesystem::temp_directory_path() / path_from_utf8("文件测试");
  std::filesystem::create_directories(folder);
  const auto path = folder / path_from_utf8("科目余额表2023.xlsx");
  {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> out(open_c_file(path, "wb"), &std::fclose);
    ASSERT_TRUE(out);
    std::fputs("PK", out.get());
  }
  {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(open_c_file(path, "rb"), &std::fclose);
    ASSERT_TRUE(in);
    char bytes[3] = {};
    EXPECT_EQ(std::fread(bytes, 1, 2, in.get()), 2U);
    EXPECT_STREQ(bytes, "PK");
  }
  errno = 0;
  EXPECT_EQ(open_c_file(folder / path_from_utf8("没有.xlsx"), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tabrivo::common
