/*
 * Fills copies of the import template's sheets, saves the workbook and checks the result, once
 * with the external openpyxl script and otherwise by reading the bytes back with Workbook::read.
 * filled_workbook() is the shared input of the first two tests; the others build their own books.
 * Sheets are values here: a test copies one out of a template book, changes it, then moves it into
 * the target book. The later tests cover thread-independent output, copies, the sheet list, failed
 * reads and saves, and texts that need escaping.
 */
#include "generation/ooxml/workbook.h"

#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "expect_display_error.h"
#include "generation/import_format.h"
#include "generation/ooxml/ooxml_texts.h"
#include "workbook_test_support.h"

namespace tabrivo::generation {
namespace {

using ooxml::CellKind;
using ooxml::Workbook;
using ooxml::Worksheet;

// ARGB with full alpha; the openpyxl cell list expects it for P5 as the text FFFF0000.
constexpr std::uint32_t kRed = 0xFFFF0000;
// A 借 line must satisfy G+H-I=J, any other side G-H+I=J. The 0.01 tolerance absorbs the rounding
// of binary amounts. Row 5 below gives 100+50-30-120=0, hence an empty text; row 6 gives
// 200-10+40-999=-769, hence 不平衡.
constexpr std::string_view kCheckFormula =
    "=IF(F{r}=\"借\",IF(ABS(G{r}+H{r}-I{r}-J{r})<0.01,\"\",\"不平衡\"),IF(ABS(G{r}-H{r}+I{r}-J{r})<0.01,\"\",\"不平衡\"))";

// Replaces each "{r}" with the row number, so "G{r}+H{r}" with row 5 becomes "G5+H5". Every search
// starts again at the front; the loop ends because the inserted digits can't form a new "{r}".
std::string with_row(std::string_view pattern, std::uint32_t row) {
  std::string out(pattern);
  for (auto at = out.find("{r}"); at != std::string::npos; at = out.find("{r}")) out.replace(at, 3, std::to_string(row));
  return out;
}

// Fills a balance sheet the way the balance writer does for the signed style:
// texts, amounts with "0.00", a running number as text and the check formula.
void fill_balance(Worksheet& sheet) {
  struct Line {
    const char* code;
    const char* name;
    const char* side;
    double opening, debit, credit, closing;
  };
  const Line lines[] = {{"1001", "库存现金", "借", 100, 50, 30, 120}, {"2202", "应付账款", "贷", 200, 10, 40, 999}};
  std::uint32_t row = kFirstDataRow;
  for (const Line& line : lines) {
    // The running number starts at "1" in the first data row and is stored as text, not as a
    // number.
    sheet.set_text(row, 1, std::to_string(row - kFirstDataRow + 1));
    sheet.set_text(row, 2, line.code);
    sheet.set_text(row, 3, line.name);
    sheet.set_text(row, 6, line.side);
    // Columns 7 to 10 are G to J, the ones the check formula refers to, so the order of the
    // amounts matters. The column advances only in the second call, which keeps value and format
    // in the same cell.
    std::uint32_t column = 7;
    for (double amount : {line.opening, line.debit, line.credit, line.closing}) {
      sheet.set_number(row, column, amount);
      sheet.set_number_format(row, column++, "0.00");
    }
    // Column K gets no format here; the openpyxl check expects "0.00_ " there, which comes with
    // the copied sheet.
    sheet.set_formula(row, 11, with_row(kCheckFormula, row));
    ++row;
  }
}

Workbook filled_workbook() {
  Workbook templates = testing::template_book(domain::kStyleSigned);
  Workbook base;
  Worksheet balance = templates.copy_sheet(kBalanceSheetName);
  fill_balance(balance);
  base.append_sheet(std::move(balance));
  for (std::uint32_t number : {1U, 2U}) {
    Worksheet voucher = templates.copy_sheet(kVoucherSheetName);
    // The rename must come before the append: a book refuses a second sheet of the same name, and
    // both copies start with the template's name.
    voucher.rename(std::string(kVoucherSheetPrefix) + std::to_string(number));
    // Gives "1" on the first voucher sheet and "190001" on the second.
    voucher.set_text(kFirstDataRow, 1, std::to_string((number - 1) * 190000 + 1));
    voucher.set_text(kFirstDataRow, 12, "1001");
    voucher.set_text(kFirstDataRow, 16, "数据错误");
    // The fill changes only the colour; the cell list expects P5 to have its column's number
    // format as well.
    voucher.set_solid_fill(kFirstDataRow, 16, kRed);
    voucher.set_formula(kFirstDataRow, 13, "=IF(L5=\"\",\"\",\"x\")");
    base.append_sheet(std::move(voucher));
  }
  base.append_sheet(templates.copy_sheet(kAuxBalanceSheetName));
  base.append_sheet(templates.copy_sheet(kAuxDetailSheetName));
  return base;
}

// openpyxl reads the filled copy: rows 1 to 4, comments, filters, validation
// and hidden names as the template has them (the renamed copy's hidden name
// follows its name), and the cells as written.
TEST(Workbook, FilledCopyPassesTheFormatCheck) {
  testing::TempDir dir;
  const auto path = dir / "前端数据-1.xlsx";
  filled_workbook().save(path);
  const auto cells = dir / "cells.json";
  // Each entry holds sheet, address, value, number format, fill colour and a flag that is true for
  // formulas. The raw string needs the delimiter "json" because the amount format contains )" and
  // would end a plain one.
  testing::write_file(cells, R"json([
    ["科目余额表-1", "A5", "1", null, null, false],
    ["科目余额表-1", "A6", "2", null, null, false],
    ["科目余额表-1", "B5", "1001", null, null, false],
    ["科目余额表-1", "G5", 100, "0.00", null, false],
    ["科目余额表-1", "J6", 999, "0.00", null, false],
    ["科目余额表-1", "K5", "=IF(F5=\"借\",IF(ABS(G5+H5-I5-J5)<0.01,\"\",\"不平衡\"),IF(ABS(G5-H5+I5-J5)<0.01,\"\",\"不平衡\"))", "0.00_ ", null, true],
    ["凭证表-1", "A5", "1", null, null, false],
    ["凭证表-2", "A5", "190001", null, null, false],
    ["凭证表-2", "P5", "数据错误", "0.00_);[Red]\\(0.00\\)", "FFFF0000", false],
    ["凭证表-2", "M5", "=IF(L5=\"\",\"\",\"x\")", null, null, true]
  ])json");
  // Each --sheet pair names a sheet of the file and the template sheet it is held against, so
  // 凭证表-2 is paired with 凭证表-1.
  const auto result = testing::check_with_openpyxl(
      path, domain::kStyleSigned,
      "--sheet 科目余额表-1=科目余额表-1 --sheet 凭证表-1=凭证表-1 --sheet 凭证表-2=凭证表-1 "
      "--sheet 核算项目余额表-1=核算项目余额表-1 --sheet 核算项目明细表-1=核算项目明细表-1 --cells " +
          testing::shell_quote(cells.string()));
  EXPECT_EQ(result.exit_code, 0) << result.output;
}

TEST(Workbook, SavedWorkbookReadsBackWithItsCellsAndTemplateParts) {
  const std::string bytes = filled_workbook().save_to_bytes();
  const Workbook back = Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(back.sheet_count(), 5U);
  const Worksheet& balance = back.sheet(kBalanceSheetName);
  EXPECT_EQ(balance.cell(5, 2)->text, "1001");
  // Addresses are row first, then column: (6, 10) is J6.
  EXPECT_EQ(balance.cell(6, 10)->kind, CellKind::Number);
  EXPECT_EQ(balance.cell(6, 10)->number, 999);
  EXPECT_EQ(balance.number_format(6, 10), "0.00");
  EXPECT_EQ(balance.cell(5, 11)->kind, CellKind::Formula);
  // Cells hold their formula without the leading "=", so it is cut from the expected text.
  EXPECT_EQ(balance.cell(5, 11)->formula, with_row(kCheckFormula, 5).substr(1));
  EXPECT_EQ(balance.comments().size(), 8U);
  const Worksheet& second = back.sheet("凭证表-2");
  EXPECT_EQ(second.auto_filter(), "A4:W4");
  EXPECT_EQ(second.data_validation_count(), 1U);
  ASSERT_EQ(second.local_names().size(), 1U);
  EXPECT_EQ(second.local_names()[0].formula, "'凭证表-2'!$A$4:$W$4");
  EXPECT_EQ(second.comments().size(), 10U);
}

// Rows are rendered in pieces on several threads; the joined stream must be
// one valid part whatever the thread count, and byte-identical.
TEST(Workbook, LargeSheetIsTheSameWhateverTheThreadCount) {
  Workbook book;
  Worksheet sheet("凭证表-1");
  const std::uint32_t rows = 5000;
  for (std::uint32_t row = 1; row <= rows; ++row) {
    // Only 97 different texts occur, so the 5000 rows repeat them many times.
    sheet.set_text(row, 1, "行" + std::to_string(row % 97));
    // Multiples of 0.25 are exact in binary, which allows the plain equality check after reading
    // back.
    sheet.set_number(row, 2, row * 0.25);
    sheet.set_formula(row, 3, "B" + std::to_string(row) + "*2");
  }
  book.append_sheet(std::move(sheet));
  // Both saves use the same compression level, since another level could change the bytes by
  // itself.
  const std::string one = book.save_to_bytes({.compression_level = 1, .threads = 1});
  const std::string four = book.save_to_bytes({.compression_level = 1, .threads = 4});
  EXPECT_EQ(one, four);
  const Workbook back = Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(four.data()), four.size()));
  const Worksheet& read = back.sheet("凭证表-1");
  EXPECT_EQ(read.last_row(), rows);
  EXPECT_EQ(read.cell(rows, 1)->text, "行" + std::to_string(rows % 97));
  EXPECT_EQ(read.cell(4097, 2)->number, 4097 * 0.25);
  EXPECT_EQ(read.cell(2049, 3)->formula, "B2049*2");
}

TEST(Workbook, CopyOfAWorkbookKeepsItsSheetsWhenTheOriginalChanges) {
  Workbook original = testing::template_book(domain::kStyleSigned);
  const Workbook copy = original;
  // One change inside a sheet and one to the sheet list: the copy must share neither with the
  // original.
  original.sheet(kBalanceSheetName).set_text(5, 2, "1001");
  original.remove_sheet(kAuxDetailSheetName);
  EXPECT_FALSE(copy.sheet(kBalanceSheetName).cell(5, 2).has_value());
  EXPECT_EQ(copy.sheet_count(), 4U);
  EXPECT_EQ(original.sheet_count(), 3U);
}

TEST(Workbook, SheetListOperations) {
  Workbook book = testing::template_book(domain::kStyleSigned);
  EXPECT_THROW(book.sheet("没有"), std::out_of_range);
  EXPECT_THROW(book.copy_sheet("没有"), std::out_of_range);
  // A refused append or rename must leave the book as it was; the rename and the final name list
  // below depend on that.
  EXPECT_THROW(book.append_sheet(book.copy_sheet(kVoucherSheetName)), std::invalid_argument);
  EXPECT_THROW(book.rename_sheet(kVoucherSheetName, std::string(kBalanceSheetName)), std::invalid_argument);
  book.rename_sheet(kVoucherSheetName, "凭证表-3");
  EXPECT_EQ(book.sheet("凭证表-3").local_names()[0].formula, "'凭证表-3'!$A$4:$W$4");
  book.remove_sheet(kBalanceSheetName);
  book.append_sheet(Worksheet("Sheet"));
  // Names that differ only in case count as duplicates.
  EXPECT_THROW(book.append_sheet(Worksheet("sheet")), std::invalid_argument);
  EXPECT_EQ(book.sheet_names(),
            (std::vector<std::string>{"凭证表-3", std::string(kAuxBalanceSheetName), std::string(kAuxDetailSheetName),
                                      "Sheet"}));
  book.remove_all_sheets();
  EXPECT_EQ(book.sheet_count(), 0U);
}

TEST(Workbook, UnreadablePackagesGiveTheReadText) {
  const auto bytes = template_for_style(domain::kStyleSigned);
  const std::string whole(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::string corrupted = whole;
  // XOR with a nonzero value always changes the byte, so one byte in the middle is sure to differ.
  corrupted[corrupted.size() / 2] = static_cast<char>(corrupted[corrupted.size() / 2] ^ 0x55);
  // The first half lacks the zip directory, which stands at the end of an archive.
  const std::string inputs[] = {"", "not a zip at all", whole.substr(0, whole.size() / 2), corrupted};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    EXPECT_DISPLAY_ERROR(Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size())),
                         ooxml::kReadFailedText);
  }
  EXPECT_DISPLAY_ERROR(Workbook::read_file("/nonexistent/x.xlsx"), ooxml::kReadFailedText);
}

TEST(Workbook, FailedSaveLeavesNothingBehind) {
  testing::TempDir dir;
  // A workbook without sheets can't be saved, which makes it the simple way to provoke a failure
  // here and again below.
  EXPECT_DISPLAY_ERROR(Workbook().save(dir / "empty.xlsx"), ooxml::kSaveFailedText);
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.xlsx"));
  Workbook book;
  book.append_sheet(Worksheet("Sheet1"));
  EXPECT_DISPLAY_ERROR(book.save(dir / "missing" / "out.xlsx"), ooxml::kSaveFailedText);
  // An existing file is replaced only by a complete save.
  const auto path = dir / "out.xlsx";
  testing::write_file(path, "old");
  EXPECT_DISPLAY_ERROR(Workbook().save(path), ooxml::kSaveFailedText);
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "old");
  // Counts the folder's entries: only out.xlsx may remain, so a leftover partial file or a created
  // "missing" folder would show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  book.save(path);
  // "old" has three bytes, so a larger file shows that the content was replaced.
  EXPECT_GT(std::filesystem::file_size(path), 3U);
}

// Source data may carry control characters that XML cannot hold; they are
// written escaped and read back unchanged, as are texts that look escaped.
// (LibreOffice checks the same file in libreoffice_test.cpp.)
TEST(Workbook, TextsWithControlCharactersSurvive) {
  Workbook book;
  Worksheet sheet("Sheet1");
  // The literal is split after \x01 because the b would otherwise be read as a further hex digit.
  // "_x0041_" would come back as "A" if it were written without escaping.
  const std::string texts[] = {std::string("a\x01" "b\x1f"), "_x0041_", "  两端空格 ", "<&>\"'", "行1\n行2"};
  for (std::uint32_t row = 1; row <= std::size(texts); ++row) sheet.set_text(row, 1, texts[row - 1]);
  book.append_sheet(std::move(sheet));
  const std::string bytes = book.save_to_bytes();
  const Workbook back = Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  for (std::uint32_t row = 1; row <= std::size(texts); ++row) EXPECT_EQ(back.sheet("Sheet1").cell(row, 1)->text, texts[row - 1]);
}

}  // namespace
}  // namespace tabrivo::generation
