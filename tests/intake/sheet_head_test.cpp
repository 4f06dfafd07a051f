/*
 * Checks read_sheet_head, which returns the first rows of a named sheet as texts. Each test writes
 * a real CSV or XLSX file into the fixture's folder and reads it back by path and sheet name, the
 * name of a CSV's sheet being its file name without the extension. Limits, missing sheets and
 * broken files all give an empty optional, not an exception.
 */
#include "intake/sheet_head.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "temp_folder.h"
#include "xlsx_builder.h"

namespace tabrivo::intake {
namespace {

namespace fs = std::filesystem;

class SheetHeadTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps line ends and zip data unchanged.
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
    return (folder_.path() / name).string();
  }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
  }

 private:
  testing::TempFolder folder_;
};

TEST_F(SheetHeadTest, TextsByColumnOfTheUsedRangeNumbersEmpty) {
  const std::string path = write("a.csv", ",科目名称,期末余额\n,现金,5\n,,\n,1001\n");
  // The blank first column is dropped, and the number 5 keeps its place as an empty text. Rows are
  // not padded to equal width: the last holds one entry.
  const auto head = read_sheet_head(path, "a", {});
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(*head, (SheetHead{{"科目名称", "期末余额"}, {"现金", ""}, {""}}));
}

TEST_F(SheetHeadTest, StopsAtTheRowLimitWhileAnXlsxIsRead) {
  std::string rows;
  for (int r = 1; r <= 2000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>行" + std::to_string(r) + "</t></is></c></row>";
  const std::string path = write("b.xlsx", testing::XlsxBuilder().sheet("S", rows).build());
  HeadLimits limits;
  limits.rows = 3;
  const auto head = read_sheet_head(path, "S", limits);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(*head, (SheetHead{{"行1"}, {"行2"}, {"行3"}}));
}

TEST_F(SheetHeadTest, NoHeadOutsideItsLimitsOrForAnUnreadableSheet) {
  const std::string path = write("c.csv", "科目编码\n1001\n");
  HeadLimits small_file;
  small_file.file_bytes = 4;
  EXPECT_FALSE(read_sheet_head(path, "c", small_file).has_value()) << "file over the byte limit";
  HeadLimits past;
  // The steady clock never runs backwards, so this deadline has been reached by the time reading
  // starts.
  past.deadline = std::chrono::steady_clock::now();
  EXPECT_FALSE(read_sheet_head(path, "c", past).has_value()) << "deadline passed";
  EXPECT_FALSE(read_sheet_head(path, "other", {}).has_value()) << "no such sheet";
  EXPECT_FALSE(read_sheet_head((fs::path(path).parent_path() / "missing.csv").string(), "missing", {}).has_value());
  EXPECT_FALSE(read_sheet_head(write("d.xlsx", std::string("PK\x03\x04 broken")), "S", {}).has_value());
}

}  // namespace
}  // namespace tabrivo::intake
