#include "generation/ooxml/worksheet.h"

#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "generation/import_format.h"
#include "workbook_test_support.h"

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

}  // namespace
}  // namespace tabrivo::generation
