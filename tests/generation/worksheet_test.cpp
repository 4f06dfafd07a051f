#include "generation/ooxml/worksheet.h"

#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "generation/import_format.h"
#include "workbook_test_support.h"
#include "zip/zip_archive.h"

namespace tabrivo::generation {
namespace {

using ooxml::CellKind;
using ooxml::Worksheet;

TEST(Worksheet, CellsTakeTheirColumnFormatAndKeepTheirOwn) {
  Worksheet sheet = testing::template_book(domain::kStyleSigned).copy_sheet(kBalanceSheetName);
  // Column G of the template has the amount format; a new cell inherits it.
  sheet.set_number(5, 7, 1.5);
  EXPECT_EQ(sheet.number_format(5, 7), "0.00_);[Red]\\(0.00\\)");
  sheet.set_number_format(5, 7, "0.00");
  EXPECT_EQ(sheet.number_format(5, 7), "0.00");
  // Replacing the value keeps the format.
  sheet.set_text(5, 7, "数据错误");
  EXPECT_EQ(sheet.number_format(5, 7), "0.00");
  EXPECT_EQ(sheet.cell(5, 7)->text, "数据错误");
  // A formula replaces a value, and "=" is optional.
  sheet.set_formula(5, 7, "=A1");
  sheet.set_formula(5, 7, "A2");
  EXPECT_EQ(sheet.cell(5, 7)->kind, CellKind::Formula);
  EXPECT_EQ(sheet.cell(5, 7)->formula, "A2");
  // Columns beyond the header keep the default format.
  sheet.set_number(5, 30, 2);
  EXPECT_EQ(sheet.number_format(5, 30), "General");
}

TEST(Worksheet, CellsWrittenColumnByColumnReadBackInPlace) {
  Worksheet sheet("Sheet1");
  for (std::uint32_t column : {5U, 1U, 3U})
    for (std::uint32_t row = 5; row < 8; ++row) sheet.set_number(row, column, row * 10 + column);
  for (std::uint32_t column : {1U, 3U, 5U})
    for (std::uint32_t row = 5; row < 8; ++row) EXPECT_EQ(sheet.cell(row, column)->number, row * 10 + column);
  EXPECT_FALSE(sheet.cell(5, 2).has_value());
  EXPECT_EQ(sheet.last_row(), 7U);
}

TEST(Worksheet, RejectsBadAddressesAndNames) {
  Worksheet sheet("Sheet1");
  EXPECT_THROW(sheet.set_text(0, 1, "x"), std::out_of_range);
  EXPECT_THROW(sheet.set_text(1, 0, "x"), std::out_of_range);
  EXPECT_THROW(sheet.set_text(1048577, 1, "x"), std::out_of_range);
  EXPECT_THROW(sheet.set_text(1, 16385, "x"), std::out_of_range);
  for (const char* name : {"", "a/b", "a[1]", "x:y", "'quoted'", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(sheet.rename(name), std::invalid_argument);
  }
  EXPECT_EQ(sheet.name(), "Sheet1");
  sheet.rename("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一");
  EXPECT_EQ(sheet.name(), "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一");
}

TEST(Worksheet, SolidFillsAreSharedAmongCells) {
  Worksheet sheet = testing::template_book(domain::kStyleSigned).copy_sheet(kVoucherSheetName);
  for (std::uint32_t row = 5; row < 100; ++row) {
    sheet.set_text(row, 16, "数据错误");
    sheet.set_solid_fill(row, 16, 0xFFFF0000);
  }
  // One derived format for all of them: saving must not grow the styles.
  ooxml::Workbook book;
  book.append_sheet(sheet);
  const std::string bytes = book.save_to_bytes();
  const auto back = ooxml::Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(back.sheet(kVoucherSheetName).number_format(99, 16), sheet.number_format(5, 16));
}

ooxml::Workbook saved_and_read(const Worksheet& sheet) {
  ooxml::Workbook book;
  book.append_sheet(sheet);
  const std::string bytes = book.save_to_bytes();
  return ooxml::Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Formulas are kept relative to their row; every one must come back as it
// was set, in the sheet, in a copy and in the saved file, whichever digits
// stand for the row.
TEST(Worksheet, FormulasComeBackExactlyWhateverDigitsTheyHold) {
  struct Case {
    std::uint32_t row;
    std::string formula;
  };
  const std::vector<Case> cases = {
      {5, R"(IF(L5="","",INDEX('科目余额表-1'!C:C,MATCH(L5,'科目余额表-1'!B:B,0))))"},
      {1, R"(INDEX('[1]科目余额表-1'!C:C,MATCH(B1,'[1]科目余额表-1'!B:B,0)))"},  // "-1" is no reference
      {15, "ROUND($A$15*15,15)+SUM(A1:A150)+B15"},  // only the references to row 15
      {10, "LOG10(A10)"},                           // a name ending in the row digits
      {7, "A8+B6"},                                 // other rows only
      {7, std::string("A7&\"") + '\x01' + "\""},   // holds the mark: kept as it is
      {1048576, "A1048576+1"},
  };
  Worksheet sheet("Sheet1");
  for (std::uint32_t column = 1; column <= cases.size(); ++column) {
    const Case& c = cases[column - 1];
    sheet.set_formula(c.row, column, c.formula, ooxml::FormulaResult::of_number(column));
  }
  const Worksheet copy = sheet;  // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
  // The mark is no character a file can carry, so that case is not saved.
  Worksheet savable("Sheet1");
  for (std::uint32_t column = 1; column <= cases.size(); ++column) {
    if (column != 6) savable.set_formula(cases[column - 1].row, column, cases[column - 1].formula);
  }
  const ooxml::Workbook back = saved_and_read(savable);
  for (std::uint32_t column = 1; column <= cases.size(); ++column) {
    const Case& c = cases[column - 1];
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(sheet.cell(c.row, column)->formula, c.formula);
    EXPECT_EQ(sheet.cell(c.row, column)->result, ooxml::FormulaResult::of_number(column));
    EXPECT_EQ(copy.cell(c.row, column)->formula, c.formula);
    if (column != 6) {
      EXPECT_EQ(back.sheet("Sheet1").cell(c.row, column)->formula, c.formula);
    }
  }
}

TEST(Worksheet, FormulaResultTextsAreNoSharedStrings) {
  Worksheet sheet("Sheet1");
  sheet.set_text(5, 1, "甲");
  sheet.set_formula(5, 2, "A5", ooxml::FormulaResult::of_text("乙"));
  sheet.set_formula(6, 2, "A6", ooxml::FormulaResult::of_error("#N/A"));
  EXPECT_EQ(sheet.cell(5, 2)->result, ooxml::FormulaResult::of_text("乙"));
  EXPECT_EQ(sheet.cell(6, 2)->result, ooxml::FormulaResult::of_error("#N/A"));
  // A replaced formula takes the new text and result.
  sheet.set_formula(5, 2, "A5&A5", ooxml::FormulaResult::of_text("甲甲"));
  EXPECT_EQ(sheet.cell(5, 2)->formula, "A5&A5");
  EXPECT_EQ(sheet.cell(5, 2)->result, ooxml::FormulaResult::of_text("甲甲"));

  ooxml::Workbook book;
  book.append_sheet(sheet);
  const std::string bytes = book.save_to_bytes();
  const zip::ZipArchive archive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const std::string shared = archive.extract("xl/sharedStrings.xml").value_or("");
  EXPECT_NE(shared.find("uniqueCount=\"1\""), std::string::npos) << shared;
  EXPECT_EQ(shared.find("乙"), std::string::npos) << shared;
}

TEST(Worksheet, ReservedRowsHoldCellsWrittenInAnyOrder) {
  Worksheet sheet("Sheet1");
  sheet.reserve_rows(5, 7, 3);
  EXPECT_EQ(sheet.last_row(), 7U);
  EXPECT_FALSE(sheet.cell(6, 1).has_value());
  for (std::uint32_t column : {4U, 1U, 2U, 9U})  // one more than reserved
    for (std::uint32_t row = 5; row <= 7; ++row) sheet.set_number(row, column, row * 10 + column);
  for (std::uint32_t column : {1U, 2U, 4U, 9U})
    for (std::uint32_t row = 5; row <= 7; ++row) EXPECT_EQ(sheet.cell(row, column)->number, row * 10 + column);
  sheet.reserve_rows(9, 8, 3);  // an empty range does nothing
  EXPECT_EQ(sheet.last_row(), 7U);
  EXPECT_THROW(sheet.reserve_rows(5, 1048577, 3), std::out_of_range);
  EXPECT_THROW(sheet.reserve_rows(0, 3, 3), std::out_of_range);
}

}  // namespace
}  // namespace tabrivo::generation
