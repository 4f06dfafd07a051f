// The committed .xls files written by a real spreadsheet program
// (tests/fixtures/README.md says how each was made).
#include <gtest/gtest.h>

#include "intake/sheet_grid.h"
#include "intake/workbook.h"

namespace tabrivo::intake {
namespace {

// Opens committed .xls files through open_workbook and compares the JSON text of each sheet grid
// with fixed expectations, so a changed fixture file needs its expected text changed here too.
std::string fixture(std::string_view name) { return std::string(TABRIVO_FIXTURES_DIR) + "/xls/" + std::string(name); }

TEST(XlsFixtures, CellKindsWorkbookGivesTheExpectedGrid) {
  auto workbook = open_workbook(fixture("cell_kinds.xls"));
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"凭证", "Sheet1"}));
  EXPECT_EQ(write_sheet_grid_json(*workbook->read_sheet("凭证"), workbook->date1904()),
            R"([[1,2.5,"abc"],[true,"2023-03-15",null],["Error: #DIV/0!","x",7],)"
            R"(["2023-03-15","1.5","科目"],["concat","Error: #N/A",null]])");
  EXPECT_EQ(write_sheet_grid_json(*workbook->read_sheet("Sheet1"), workbook->date1904()), "[[42]]");
}

TEST(XlsFixtures, SharedStringsContinuedOverManyRecords) {
  auto workbook = open_workbook(fixture("long_sst.xls"));
  const auto cells = workbook->read_sheet("Sheet1");
  // Stops the test when the sheet is not found, because the next line dereferences the optional.
  ASSERT_TRUE(cells.has_value());
  const std::string grid = write_sheet_grid_json(*cells, false);
  EXPECT_TRUE(grid.starts_with(R"([[0,"会计科目00000 明细"],[1,"会计科目00001 明细"],)")) << grid.substr(0, 200);
  EXPECT_TRUE(grid.ends_with(R"([2999,"会计科目02999 明细"]])")) << grid.substr(grid.size() - 200);
  // Stepping by 97 samples 31 rows, from 0 to 2910, between the two ends checked above. Row 97
  // must appear as [97,"会计科目00097 明细"].
  for (int row = 0; row < 3000; row += 97) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "[%d,\"会计科目%05d 明细\"]", row, row);
    EXPECT_NE(grid.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace tabrivo::intake
