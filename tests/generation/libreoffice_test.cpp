// A second, independent reader: LibreOffice opens a filled workbook, computes
// its formulas (they carry no cached results) and converts it.
#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "generation/import_format.h"
#include "workbook_test_support.h"

namespace tabrivo::generation {
namespace {

// Fills two balance rows and a total in a template copy, lets soffice recalculate while
// converting, and has openpyxl read the stored results. A formula text that only looks right to
// the project's own reader fails here.
TEST(LibreOffice, ConvertsAFilledWorkbookAndComputesItsFormulas) {
  if (testing::run_command("command -v soffice").exit_code != 0)
    GTEST_SKIP() << "soffice not found: install libreoffice-calc-nogui to run this check";
  testing::TempDir dir;
  ooxml::Workbook templates = testing::template_book(domain::kStyleSigned);
  ooxml::Workbook book;
  ooxml::Worksheet balance = templates.copy_sheet(kBalanceSheetName);
  // For a 借 account the formula wants G + H - I - J to be near zero, otherwise G - H + I - J. Row
  // 6 gives 100 + 50 - 30 - 121 = -1, beyond the 0.01 tolerance, so K6 must read 不平衡.
  const char* check =
      "=IF(F{r}=\"借\",IF(ABS(G{r}+H{r}-I{r}-J{r})<0.01,\"\",\"不平衡\"),IF(ABS(G{r}-H{r}+I{r}-J{r})<0.01,\"\",\"不平衡\"))";
  // Row 5 balances (100 + 50 - 30 = 120), row 6 does not.
  const double amounts[2][4] = {{100, 50, 30, 120}, {100, 50, 30, 121}};
  for (std::uint32_t idx = 0; idx < 2; ++idx) {
    const std::uint32_t row = kFirstDataRow + idx;
    balance.set_text(row, 1, std::to_string(idx + 1));
    balance.set_text(row, 2, "1001");
    balance.set_text(row, 6, "借");
    for (std::uint32_t col = 0; col < 4; ++col) {
      balance.set_number(row, 7 + col, amounts[idx][col]);
      balance.set_number_format(row, 7 + col, "0.00");
    }
    std::string formula = check;
    // Each pass searches from the start again; the loop ends because the digits put in never
    // contain the placeholder.
    for (auto at = formula.find("{r}"); at != std::string::npos; at = formula.find("{r}"))
      formula.replace(at, 3, std::to_string(row));
    balance.set_formula(row, 11, formula);
  }
  // G5 and G6 are both 100, so the total must come back as 200. This text has no leading equals
  // sign while the check formula has one; set_formula is given both forms.
  balance.set_formula(7, 7, "SUM(G5:G6)");
  book.append_sheet(std::move(balance));
  for (auto name : {kVoucherSheetName, kAuxBalanceSheetName, kAuxDetailSheetName})
    book.append_sheet(templates.copy_sheet(name));
  const auto input = dir / "filled.xlsx";
  book.save(input);

  const auto out_dir = dir / "converted";
  const auto profile = dir / "profile";
  // A profile of its own keeps this run apart from the user's LibreOffice settings and from an
  // instance already open.
  const auto convert = testing::run_command(
      "soffice -env:UserInstallation=file://" + profile.string() + " --headless --norestore --convert-to xlsx --outdir " +
      testing::shell_quote(out_dir.string()) + " " + testing::shell_quote(input.string()));
  ASSERT_EQ(convert.exit_code, 0) << convert.output;
  const auto converted = out_dir / "filled.xlsx";
  ASSERT_TRUE(std::filesystem::exists(converted)) << convert.output;
  EXPECT_EQ(convert.output.find("Error"), std::string::npos) << convert.output;

  // data_only makes openpyxl return stored results instead of formula texts; the input had none,
  // so what is read was computed by LibreOffice.
  const auto read = testing::run_command(
      "/usr/bin/python3 -c " +
      testing::shell_quote("import sys, openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                           "ws = wb['科目余额表-1']\n"
                           "print(wb.sheetnames)\n"
                           "print(repr(ws['K5'].value), repr(ws['K6'].value), repr(ws['G7'].value))\n") +
      " " + testing::shell_quote(converted.string()));
  ASSERT_EQ(read.exit_code, 0) << read.output;
  EXPECT_NE(read.output.find("['科目余额表-1', '凭证表-1', '核算项目余额表-1', '核算项目明细表-1']"), std::string::npos)
      << read.output;
  // LibreOffice stores an empty text result as an empty string or nothing.
  const bool balanced_empty = read.output.find("'' '不平衡' 200") != std::string::npos ||
                              read.output.find("None '不平衡' 200") != std::string::npos;
  EXPECT_TRUE(balanced_empty) << read.output;
}

// Control characters are written in the _xHHHH_ escape spreadsheet programs
// decode; a text that merely looks like an escape stays as it is.
TEST(LibreOffice, ReadsEscapedControlCharactersBack) {
  if (testing::run_command("command -v soffice").exit_code != 0)
    GTEST_SKIP() << "soffice not found: install libreoffice-calc-nogui to run this check";
  testing::TempDir dir;
  ooxml::Workbook book;
  ooxml::Worksheet sheet("Sheet1");
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  sheet.set_text(1, 1, std::string("a\x01" "b"));
  // Decoded as an escape, this text would come back as A.
  sheet.set_text(2, 1, "_x0041_");
  book.append_sheet(std::move(sheet));
  const auto input = dir / "texts.xlsx";
  book.save(input);
  const auto convert = testing::run_command(
      "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --norestore --convert-to csv --outdir " + testing::shell_quote(dir.path().string()) + " " +
      testing::shell_quote(input.string()));
  ASSERT_EQ(convert.exit_code, 0) << convert.output;
  // Binary mode leaves the control character and the line ends as they were written.
  std::ifstream in(dir / "texts.csv", std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(csv, std::string("a\x01" "b\n_x0041_\n"));
}

}  // namespace
}  // namespace tabrivo::generation
