/*
 * A style text selects an embedded workbook, and the lookup, its bytes and the sheets inside are
 * checked in turn. For the content checks, which go through the list of balance styles, the bytes
 * are written to disk for openpyxl and the same templates are also opened with the project's own
 * workbook reader, so a mistake in that reader cannot hide one in the template. A trace names the
 * style that failed.
 */
#include "generation/import_templates.h"

#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "generation/import_format.h"
#include "workbook_test_support.h"

namespace tabrivo::generation {
namespace {

// One space before or after a known style is enough to miss, as is a sheet title; a miss is an
// empty optional, not an error.
TEST(ImportTemplates, LookupComparesTheStyleTextExactly) {
  struct Case {
    std::string_view text;
    bool found;
  };
  const Case cases[] = {
      {domain::kStyleSigned, true},
      {domain::kStyleDirectionColumn, true},
      {domain::kStyleTwoColumns, true},
      {"余额分借贷两列 ", false},
      {" 余额分借贷两列", false},
      {"", false},
      {"科目余额表", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(template_for_style(c.text).has_value(), c.found);
  }
  // Each style has its own template.
  EXPECT_NE(template_for_style(domain::kStyleSigned)->data(), template_for_style(domain::kStyleTwoColumns)->data());
  EXPECT_NE(template_for_style(domain::kStyleSigned)->data(),
            template_for_style(domain::kStyleDirectionColumn)->data());
}

// The embedded bytes, read by openpyxl, against every fact of the format.
TEST(ImportTemplates, EachTemplateMatchesTheFormat) {
  testing::TempDir dir;
  for (std::string_view style : domain::kBalanceStyles) {
    SCOPED_TRACE(std::string(style));
    const auto bytes = template_for_style(style);
    ASSERT_TRUE(bytes.has_value());
    const auto path = dir / "template.xlsx";
    // The length comes from size(), so zero bytes inside the package do not cut the file short.
    testing::write_file(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const auto result = testing::check_with_openpyxl(path, style);
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
}

TEST(ImportTemplates, OwnReaderSeesTheTemplateSheets) {
  for (std::string_view style : domain::kBalanceStyles) {
    SCOPED_TRACE(std::string(style));
    const auto book = testing::template_book(style);
    EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{std::string(kBalanceSheetName),
                                                             std::string(kVoucherSheetName),
                                                             std::string(kAuxBalanceSheetName),
                                                             std::string(kAuxDetailSheetName)}));
    const auto& voucher = book.sheet(kVoucherSheetName);
    // An unfilled template ends at its header row, so the row where data starts is still free.
    EXPECT_EQ(voucher.last_row(), kHeaderRow);
    EXPECT_EQ(voucher.auto_filter(), "A4:W4");
    EXPECT_EQ(voucher.data_validation_count(), 1U);
    ASSERT_EQ(voucher.local_names().size(), 1U);
    EXPECT_EQ(voucher.local_names()[0].formula, "'凭证表-1'!$A$4:$W$4");
    ASSERT_TRUE(voucher.cell(kHeaderRow, 7).has_value());
    EXPECT_EQ(voucher.cell(kHeaderRow, 7)->text, "编号");
  }
  const auto direction = testing::template_book(domain::kStyleDirectionColumn);
  // The four leading spaces belong to the header text and must survive reading.
  EXPECT_EQ(direction.sheet(kBalanceSheetName).cell(kHeaderRow, 12)->text, "    期末方向");
}

}  // namespace
}  // namespace tabrivo::generation
