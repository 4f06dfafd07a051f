// The four sheet writers on small tables: cells by position, running numbers,
// formula texts, and the red error marking with its rows. The results the
// formulas store are in formula_results_test.cpp.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/display_error.h"
#include "common/domain_texts.h"
#include "common/json.h"
#include "generation/aux_balance_writer.h"
#include "generation/aux_detail_writer.h"
#include "generation/balance_writer.h"
#include "generation/ooxml/cell_ref.h"
#include "generation/voucher_writer.h"
#include "workbook_test_support.h"

namespace tabrivo::generation {
namespace {

using table::Column;
using table::Table;
using Texts = std::vector<std::optional<std::string>>;
using Floats = std::vector<std::optional<double>>;
using Ints = std::vector<std::optional<std::int32_t>>;

// The formulas as written in files 2, 3, …; without a balance no results are stored.
const LookupTarget kTarget = LookupTarget::linked(1, nullptr);
// What kTarget puts into a formula: sheet 科目余额表-1 of the first linked workbook, quoted because the
// name holds a hyphen.
const std::string kRef = "'[1]科目余额表-1'";

// What a cell shows: text, number as %g, "=formula", or "" when blank.
std::string shown(const ooxml::Worksheet& sheet, std::string_view address) {
  const auto ref = ooxml::parse_cell_ref(address);
  const auto cell = sheet.cell(ref.row, ref.column);
  if (!cell) return "";
  switch (cell->kind) {
    case ooxml::CellKind::Text:
      return std::string(cell->text);
    case ooxml::CellKind::Number:
      // The g form drops trailing zeros, so 100.0 shows as 100 and 7.5 stays 7.5; a cell's number
      // format plays no part.
      return fmt::format("{:g}", cell->number);
    case ooxml::CellKind::Formula:
      return "=" + std::string(cell->formula);
    case ooxml::CellKind::Blank:
      break;
  }
  return "";
}

std::string format_of(const ooxml::Worksheet& sheet, std::string_view address) {
  const auto ref = ooxml::parse_cell_ref(address);
  return sheet.number_format(ref.row, ref.column);
}

ooxml::Worksheet template_sheet(std::string_view style, std::string_view name) {
  return testing::template_book(style).copy_sheet(name);
}

// A cleaned balance table of the signed style: 科目编号, 科目名称, 借贷方向,
// then the four amounts.
Table signed_balance(const Floats& opening) {
  // The row count comes from opening, and an empty entry there becomes a missing amount. Codes run
  // from 1001, and the other three amounts are 0, 0.5, 1 and so on, so the rows can be told apart.
  const std::size_t rows = opening.size();
  Texts codes, names, directions;
  Floats zeros;
  for (std::size_t i = 0; i < rows; ++i) {
    codes.push_back(std::to_string(1001 + i));
    names.push_back("科目" + std::to_string(i));
    directions.push_back("借");
    zeros.push_back(0.5 * static_cast<double>(i));
  }
  return Table({Column::texts("科目编号", codes), Column::texts("科目名称", names),
                Column::texts("借贷方向", directions), Column::floats("期初数", opening),
                Column::floats("借方发生额", zeros), Column::floats("贷方发生额", zeros),
                Column::floats("期末数", zeros)});
}

TEST(BalanceWriter, SignedStyleWritesDataRunningNumbersAndCheckFormula) {
  auto sheet = template_sheet(domain::kStyleSigned, "科目余额表-1");
  const auto errors =
      write_balance_sheet(sheet, domain::kStyleSigned, signed_balance({100.0, std::nullopt, 3.25}));
  // The gap is at index 1 and data starts in row 5, so the row reported is 5 + 1 = 6.
  EXPECT_EQ(errors, (ErrorRows{6}));
  EXPECT_EQ(shown(sheet, "A4"), "行号");
  EXPECT_EQ(shown(sheet, "A5"), "1");
  EXPECT_EQ(shown(sheet, "A7"), "3");
  EXPECT_EQ(sheet.cell(5, 1)->kind, ooxml::CellKind::Text);
  EXPECT_EQ(shown(sheet, "B5"), "1001");
  EXPECT_EQ(shown(sheet, "C6"), "科目1");
  EXPECT_EQ(shown(sheet, "F5"), "借");
  EXPECT_EQ(shown(sheet, "G5"), "100");
  EXPECT_EQ(format_of(sheet, "G5"), "0.00");
  EXPECT_EQ(shown(sheet, "G6"), "数据错误");
  EXPECT_EQ(shown(sheet, "J7"), "1");
  // The check formula is written for row 6 too, although G6 now holds the error text.
  EXPECT_EQ(shown(sheet, "K6"),
            R"(=IF(F6="借",IF(ABS(G6+H6-I6-J6)<0.01,"","不平衡"),IF(ABS(G6-H6+I6-J6)<0.01,"","不平衡")))");
  // Nothing is written below the last row or to the right of the check column.
  EXPECT_EQ(shown(sheet, "A8"), "");
  EXPECT_EQ(shown(sheet, "L5"), "");
}

// opening_direction fills both direction columns, so one missing entry gives two marks in the same
// row. The movements and the opening balance are 1 throughout and only the closing balance varies.
Table nine_column_balance(const Texts& opening_direction, const Floats& closing) {
  const std::size_t rows = closing.size();
  Texts codes(rows, "1001"), names(rows, "现金"), directions(rows, "借");
  Floats amounts(rows, 1.0);
  return Table({Column::texts("科目编号", codes), Column::texts("科目名称", names),
                Column::texts("借贷方向", directions), Column::texts("期初方向", opening_direction),
                Column::floats("期初余额", amounts), Column::floats("借方发生额", amounts),
                Column::floats("贷方发生额", amounts), Column::texts("期末方向", opening_direction),
                Column::floats("期末余额", closing)});
}

TEST(BalanceWriter, TwoPartStylesShareColumnsButNotFormulas) {
  struct Case {
    std::string_view style;
    std::string i5;
    std::string n5;
  };
  const std::vector<Case> cases = {
      {domain::kStyleDirectionColumn, "=IF($F5=G5,H5,-H5)", "=IF($F5=L5,M5,-M5)"},
      {domain::kStyleTwoColumns, R"(=IF($F5="贷",H5-G5,G5-H5))", R"(=IF($F5="贷",M5-L5,L5-M5))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style));
    auto sheet = template_sheet(c.style, "科目余额表-1");
    const auto errors = write_balance_sheet(sheet, c.style, nine_column_balance({"借"}, {7.5}));
    // An unbalanced row is no error to the writer: in the direction style the check in O5 comes to
    // 1 + 1 - 1 - 7.5 = -6.5, and still no row is reported.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(shown(sheet, "G5"), "借");
    EXPECT_EQ(shown(sheet, "H5"), "1");
    EXPECT_EQ(shown(sheet, "J5"), "1");
    EXPECT_EQ(shown(sheet, "K5"), "1");
    EXPECT_EQ(shown(sheet, "L5"), "借");
    EXPECT_EQ(shown(sheet, "M5"), "7.5");
    EXPECT_EQ(shown(sheet, "I5"), c.i5);
    EXPECT_EQ(shown(sheet, "N5"), c.n5);
    EXPECT_EQ(format_of(sheet, "I5"), "0.00");
    EXPECT_EQ(format_of(sheet, "N5"), "0.00");
    EXPECT_EQ(shown(sheet, "O5"),
              R"(=IF(F5="借",IF(ABS(I5+J5-K5-N5)<0.01,"","不平衡"),IF(ABS(I5-J5+K5-N5)<0.01,"","不平衡")))");
  }
}

TEST(BalanceWriter, ErrorRowsFollowMarkingOrderColumnByColumn) {
  auto sheet = template_sheet(domain::kStyleDirectionColumn, "科目余额表-1");
  // Row 6 bad in 期初方向 (G) and 期末方向 (L), row 5 bad in 期末余额 (M).
  const auto errors = write_balance_sheet(sheet, domain::kStyleDirectionColumn,
                                          nine_column_balance({"借", std::nullopt}, {std::nullopt, 2.0}));
  // Columns are gone through left to right, and a row is listed once per marked cell: G6, then L6,
  // then M5. The list is thus neither sorted nor free of duplicates.
  EXPECT_EQ(errors, (ErrorRows{6, 6, 5}));
  EXPECT_EQ(shown(sheet, "L6"), "数据错误");
  EXPECT_EQ(shown(sheet, "M5"), "数据错误");
}

TEST(BalanceWriter, EmptyTableWritesNothing) {
  auto sheet = template_sheet(domain::kStyleSigned, "科目余额表-1");
  EXPECT_TRUE(write_balance_sheet(sheet, domain::kStyleSigned, signed_balance({})).empty());
  EXPECT_EQ(sheet.last_row(), 4U);
}

TEST(BalanceWriter, TooManyColumnsIsReportedNotWrittenPastTheSheet) {
  auto sheet = template_sheet(domain::kStyleSigned, "科目余额表-1");
  auto balance = nine_column_balance({"借"}, {1.0});  // nine columns for a seven-column style
  EXPECT_THROW(write_balance_sheet(sheet, domain::kStyleSigned, balance), common::DisplayError);
}

// The flaws sit at fixed positions: the second line has no account code and the third no debit, so
// the number of rows chosen decides which a test sees. The date is built with one digit after a
// zero, which keeps it valid up to nine rows.
Table journal_slice(std::size_t rows) {
  Texts dates, years, months, kinds, numbers, memos, codes;
  Ints lines;
  Floats debits, credits;
  for (std::size_t i = 0; i < rows; ++i) {
    dates.push_back("2023-01-0" + std::to_string(i + 1));
    years.push_back("2023");
    months.push_back("1");
    kinds.push_back("记");
    numbers.push_back("1");
    lines.push_back(static_cast<std::int32_t>(i + 1));
    memos.push_back("摘要");
    codes.push_back(i == 1 ? std::optional<std::string>() : std::optional<std::string>("1001"));
    debits.push_back(i == 2 ? std::optional<double>() : std::optional<double>(10.0));
    credits.push_back(0.0);
  }
  return Table({Column::texts("记账时间", dates), Column::texts("会计年", years),
                Column::texts("会计月", months), Column::texts("凭证种类", kinds),
                Column::texts("凭证编号", numbers), Column::ints("编号", lines),
                Column::texts("业务说明", memos), Column::texts("科目编号", codes),
                Column::floats("借方发生额", debits), Column::floats("贷方发生额", credits)});
}

TEST(VoucherWriter, WritesLinesRunningNumbersAndAccountNameLookup) {
  auto sheet = template_sheet(domain::kStyleSigned, "凭证表-1");
  sheet.rename("凭证表-2");
  const Table journal = journal_slice(3);
  const auto errors = write_voucher_sheet(sheet, 2, RowSlice::all(journal), kTarget);
  EXPECT_EQ(errors, (ErrorRows{6, 7}));
  // Each file before this one counts for 190000 lines, so file 2 starts at (2 - 1) * 190000 + 1 =
  // 190001.
  EXPECT_EQ(shown(sheet, "A5"), "190001");
  EXPECT_EQ(shown(sheet, "A7"), "190003");
  EXPECT_EQ(shown(sheet, "B5"), "2023-01-01");
  // The 编号 column holds integers in the table and becomes text in the sheet.
  EXPECT_EQ(shown(sheet, "G6"), "2");
  EXPECT_EQ(sheet.cell(6, 7)->kind, ooxml::CellKind::Text);
  EXPECT_EQ(shown(sheet, "H5"), "摘要");
  EXPECT_EQ(shown(sheet, "L5"), "1001");
  EXPECT_EQ(shown(sheet, "L6"), "数据错误");
  EXPECT_EQ(shown(sheet, "P5"), "10");
  EXPECT_EQ(format_of(sheet, "P5"), "0.00");
  EXPECT_EQ(shown(sheet, "P7"), "数据错误");
  // The code in L is looked up in column B of the balance sheet and the name taken from column C;
  // an empty code gives an empty name instead of a lookup error.
  EXPECT_EQ(shown(sheet, "M5"), "=IF(L5=\"\",\"\",INDEX(" + kRef + "!C:C,MATCH(L5," + kRef + "!B:B,0)))");
  // Ten characters cover the start of the formula up to the first comma, enough to see that the
  // row number moves along.
  EXPECT_EQ(shown(sheet, "M7").substr(0, 10), "=IF(L7=\"\",");
  EXPECT_EQ(format_of(sheet, "M5"), "General");
  for (const auto* empty : {"I5", "J5", "K5", "N5", "O5", "R5", "W5"}) EXPECT_EQ(shown(sheet, empty), "") << empty;
}

// A value the import does not take in its field is marked like a missing
// one: a period column read as 会计月 once wrote 2020.5 on every line.
TEST(VoucherWriter, MarksValuesTheImportDoesNotTake) {
  // Each value goes into one field of both lines, then one cell is read. The rules differ by
  // field: months 0 and 13 fail while 01 and 12 pass, a two-digit year fails, dates must exist in
  // the calendar (30 February fails, 29 February 2024 passes), and an empty text is refused for
  // number, kind and code but taken for 业务说明.
  const struct {
    const char* field;
    const char* value;
    const char* cell;
    bool marked;
  } cases[] = {
      {"会计月", "2020.5", "D5", true},   {"会计月", "13", "D5", true},
      {"会计月", "0", "D5", true},        {"会计月", "01", "D5", false},
      {"会计月", "12", "D5", false},      {"会计年", "23", "C5", true},
      {"会计年", "2023年", "C5", true},   {"会计年", "2023", "C5", false},
      {"记账时间", "2023-02-30", "B5", true}, {"记账时间", "2023-13-01", "B5", true},
      {"记账时间", "01-05", "B5", true},  {"记账时间", "2024-02-29", "B5", false},
      {"记账时间", "2023/1/5", "B5", false}, {"记账时间", "20230105", "B5", false},
      {"记账时间", "2023年1月5日", "B5", false}, {"记账时间", "2023-01-05 00:00:00", "B5", false},
      {"凭证编号", "", "F5", true},       {"凭证编号", " ", "F5", true},
      {"凭证编号", "记-1", "F5", false},  {"科目编号", "", "L5", true},
      {"凭证种类", "", "E5", true},       {"业务说明", "", "H5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    const Table slice = journal_slice(2);
    std::vector<Column> columns = slice.columns();
    for (auto& column : columns) {
      if (column.name() == c.field) column = Column::texts(c.field, Texts{c.value, c.value});
    }
    const Table journal(std::move(columns));
    auto sheet = template_sheet(domain::kStyleSigned, "凭证表-1");
    const auto errors = write_voucher_sheet(sheet, 1, RowSlice::all(journal), kTarget);
    // A value that is taken is written unchanged: 01 stays 01 and 2023/1/5 is not rewritten.
    EXPECT_EQ(shown(sheet, c.cell), c.marked ? "数据错误" : c.value);
    // Row 6 holds the fixture's own mark (its missing code) either way.
    const ErrorRows expected = c.marked ? ErrorRows{5, 6, 6} : ErrorRows{6};
    // Replacing the code column also fills the fixture's gap in the second line, so the lists
    // above do not hold for that field and just its cell is checked.
    if (std::string_view(c.field) != "科目编号") {
      EXPECT_EQ(errors, expected);
    }
  }
}

TEST(VoucherWriter, SliceOfALargerTableStartsAtRowFive) {
  auto sheet = template_sheet(domain::kStyleSigned, "凭证表-1");
  const Table journal = journal_slice(3);
  // The slice holds just the third line. With 2 as the last argument the running number starts at
  // 2 + 1 = 3, where file number 2 alone gave 190001 in the test above.
  const auto errors = write_voucher_sheet(sheet, 2, RowSlice{journal, 2, 2}, kTarget, 2);
  EXPECT_EQ(errors, (ErrorRows{5}));  // the third line's missing debit
  EXPECT_EQ(shown(sheet, "A5"), "3");
  EXPECT_EQ(shown(sheet, "G5"), "3");
  EXPECT_EQ(shown(sheet, "A6"), "");
}

TEST(VoucherWriter, EmptySliceWritesNothing) {
  auto sheet = template_sheet(domain::kStyleSigned, "凭证表-1");
  const Table journal = journal_slice(0);
  EXPECT_TRUE(write_voucher_sheet(sheet, 1, RowSlice::all(journal), kTarget).empty());
  EXPECT_EQ(sheet.last_row(), 4U);
}

TEST(LookupReference, NamesTheSheetInFileOneAndTheLinkInTheOthers) {
  EXPECT_EQ(LookupTarget::same_workbook(nullptr).sheet_reference, "'科目余额表-1'");
  EXPECT_EQ(LookupTarget::linked(1, nullptr).sheet_reference, "'[1]科目余额表-1'");
  // The arguments after the reference are the key column, the result column and the row; the
  // searched column B is not among them.
  EXPECT_EQ(lookup_formula("'科目余额表-1'", "L", "C", 5),
            R"(=IF(L5="","",INDEX('科目余额表-1'!C:C,MATCH(L5,'科目余额表-1'!B:B,0))))");
}

// Builds the table for one style, with the last amount missing in each so that a test can expect a
// mark in the last amount column. The first five columns hold their own name plus 值, which shows
// at once when a column lands in the wrong cell.
Table aux_balance_table(std::string_view style, std::size_t rows) {
  std::vector<std::string> names = {"科目编号", "核算项目类型编号", "核算项目类型名称", "核算项目编号",
                                    "核算项目名称"};
  std::vector<Column> columns;
  for (const auto& name : names) columns.push_back(Column::texts(name, Texts(rows, name + "值")));
  const auto amount = [&](const char* name, std::optional<double> value) {
    columns.push_back(Column::floats(name, Floats(rows, value)));
  };
  const auto direction = [&](const char* name) {
    columns.push_back(Column::texts(name, Texts(rows, "贷")));
  };
  if (style == domain::kStyleSigned) {
    // The comma operator runs these calls from left to right, which fixes the order of the
    // columns.
    amount("期初数", 1.0), amount("借方发生额", 2.0), amount("贷方发生额", 3.0), amount("期末数", std::nullopt);
  } else if (style == domain::kStyleDirectionColumn) {
    // A negative opening amount on the credit side exercises the branch of the formulas that moves
    // it to the debit side.
    direction("期初方向"), amount("期初数", -120.0), amount("借方发生额", 2.0), amount("贷方发生额", 3.0);
    direction("期末方向"), amount("期末数", std::nullopt);
  } else {
    amount("期初借方", 1.0), amount("期初贷方", 2.0), amount("借方发生额", 3.0), amount("贷方发生额", 4.0);
    amount("期末借方", 5.0), amount("期末贷方", std::nullopt);
  }
  return Table(std::move(columns));
}

TEST(AuxBalanceWriter, ColumnsAndFormulasPerStyle) {
  // B takes the account's name from column C of the balance sheet, G its direction from column F,
  // both by the code in A.
  const std::string b5 = "=IF(A5=\"\",\"\",INDEX(" + kRef + "!C:C,MATCH(A5," + kRef + "!B:B,0)))";
  const std::string g5 = "=IF(A5=\"\",\"\",INDEX(" + kRef + "!F:F,MATCH(A5," + kRef + "!B:B,0)))";
  struct Case {
    std::string_view style;
    std::vector<std::pair<std::string, std::string>> cells;  // address, shown
    std::string error_cell;
    std::vector<std::string> blank;
  };
  // In the direction style the formulas split a signed amount over two cells. With J5 贷 and K5
  // -120, H5 sees a side other than 借 and a negative amount and gives 120, while I5 sees 贷 with
  // nothing positive and gives 0. The two-column style goes the other way: J5 merges the two sides
  // into one, 2 - 1 = 1 if G5 is 贷.
  const std::vector<Case> cases = {
      {domain::kStyleSigned,
       {{"A5", "科目编号值"}, {"C5", "核算项目类型编号值"}, {"F5", "核算项目名称值"}, {"H5", "1"}, {"J5", "3"}},
       "K5",
       {"L5", "M5", "N5", "O5", "P5"}},
      {domain::kStyleDirectionColumn,
       {{"J5", "贷"},
        {"K5", "-120"},
        {"L5", "2"},
        {"M5", "3"},
        {"P5", "贷"},
        {"H5", R"(=IF($J5="借",IF($K5>0,K5,0),IF($K5<0,-K5,0)))"},
        {"I5", R"(=IF($J5="贷",IF($K5>0,K5,0),IF($K5<0,-K5,0)))"},
        {"N5", R"(=IF($P5="借",IF($Q5>0,Q5,0),IF($Q5<0,-Q5,0)))"},
        {"O5", R"(=IF($P5="贷",IF($Q5>0,Q5,0),IF($Q5<0,-Q5,0)))"}},
       "Q5",
       {"R5", "U5"}},
      {domain::kStyleTwoColumns,
       {{"H5", "1"},
        {"I5", "2"},
        {"K5", "3"},
        {"L5", "4"},
        {"M5", "5"},
        {"J5", R"(=IF($G5="贷",I5-H5,H5-I5))"},
        {"O5", R"(=IF($G5="贷",N5-M5,M5-N5))"}},
       "N5",
       {"P5", "S5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style));
    auto sheet = template_sheet(c.style, "核算项目余额表-1");
    const Table rows = aux_balance_table(c.style, 2);
    const auto errors = write_auxiliary_sheet(sheet, c.style, RowSlice::all(rows), kTarget);
    EXPECT_EQ(errors, (ErrorRows{5, 6}));
    EXPECT_EQ(shown(sheet, "B5"), b5);
    EXPECT_EQ(shown(sheet, "G5"), g5);
    EXPECT_EQ(format_of(sheet, "B5"), "General");
    for (const auto& [address, value] : c.cells) EXPECT_EQ(shown(sheet, address), value) << address;
    EXPECT_EQ(shown(sheet, c.error_cell), "数据错误");
    for (const auto& address : c.blank) EXPECT_EQ(shown(sheet, address), "") << address;
    if (c.style != domain::kStyleSigned) {
      const std::string formula_cell = c.style == domain::kStyleTwoColumns ? "J5" : "H5";
      EXPECT_EQ(format_of(sheet, formula_cell), "0.00");
    }
    EXPECT_EQ(shown(sheet, "A7"), "");
  }
}

Table aux_detail_slice(std::size_t rows) {
  // Values the import takes in these fields (field_rules).
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"记账时间", "2023-01-05"}, {"会计年", "2023"}, {"会计月", "01"}, {"凭证种类", "记"}, {"凭证编号", "1"}};
  std::vector<Column> columns;
  for (const auto& [name, value] : fields) columns.push_back(Column::texts(name, Texts(rows, value)));
  // The same number 2 on each line, so G5 can be told from the running number in A.
  columns.push_back(Column::ints("编号", Ints(rows, 2)));
  for (const auto* name : {"业务说明", "科目编号", "核算项目类型编号", "核算项目类型名称"}) {
    columns.push_back(Column::texts(name, Texts(rows, std::string(name) + "值")));
  }
  Texts ids(rows, "C01");
  // The second line lacks its ID; a table of one row has no flaw.
  if (rows > 1) ids[1] = std::nullopt;
  columns.push_back(Column::texts("核算项目ID", ids));
  columns.push_back(Column::texts("核算项目名称", Texts(rows, "客户甲")));
  columns.push_back(Column::floats("借方发生额", Floats(rows, 8.0)));
  columns.push_back(Column::floats("贷方发生额", Floats(rows, 0.0)));
  return Table(std::move(columns));
}

TEST(AuxDetailWriter, WritesLinesRunningNumbersAndLookup) {
  auto sheet = template_sheet(domain::kStyleTwoColumns, "核算项目明细表-1");
  const Table rows = aux_detail_slice(2);
  const auto errors = write_subsidiary_sheet(sheet, 3, RowSlice::all(rows), kTarget);
  EXPECT_EQ(errors, (ErrorRows{6}));
  // File 3 continues after two files of 190000 lines: 2 * 190000 + 1 = 380001.
  EXPECT_EQ(shown(sheet, "A5"), "380001");
  EXPECT_EQ(shown(sheet, "A6"), "380002");
  EXPECT_EQ(shown(sheet, "C5"), "2023");
  EXPECT_EQ(shown(sheet, "G5"), "2");
  EXPECT_EQ(shown(sheet, "I5"), "科目编号值");
  EXPECT_EQ(shown(sheet, "K5"), "核算项目类型编号值");
  EXPECT_EQ(shown(sheet, "M5"), "C01");
  EXPECT_EQ(shown(sheet, "M6"), "数据错误");
  EXPECT_EQ(shown(sheet, "N5"), "客户甲");
  EXPECT_EQ(shown(sheet, "O5"), "");
  EXPECT_EQ(shown(sheet, "P5"), "8");
  EXPECT_EQ(shown(sheet, "Q5"), "0");
  EXPECT_EQ(shown(sheet, "J6"), "=IF(I6=\"\",\"\",INDEX(" + kRef + "!C:C,MATCH(I6," + kRef + "!B:B,0)))");
}

// The saved package as another reader sees it: formulas, red solid fill on
// the marked cells, texts as shared strings.
TEST(SheetWriters, SavedCellsReadBackWithOpenpyxl) {
  testing::TempDir dir;
  auto book = testing::template_book(domain::kStyleSigned);
  write_balance_sheet(book.sheet("科目余额表-1"), domain::kStyleSigned, signed_balance({100.0, std::nullopt}));
  const Table journal = journal_slice(1);
  write_voucher_sheet(book.sheet("凭证表-1"), 1, RowSlice::all(journal), kTarget);
  const auto path = dir / "out.xlsx";
  book.save(path);
  // Each entry gives sheet, address, value, number format, fill colour and whether the cell is a
  // formula. The running number is given as the text 1, the amount as the number 100. FFFF0000 is
  // opaque red in ARGB order.
  const Json cells = Json::array({
      Json::array({"科目余额表-1", "A5", "1", nullptr, nullptr, false}),
      Json::array({"科目余额表-1", "G5", 100, "0.00", nullptr, false}),
      Json::array({"科目余额表-1", "G6", "数据错误", nullptr, "FFFF0000", false}),
      Json::array({"科目余额表-1", "K5",
                   R"(=IF(F5="借",IF(ABS(G5+H5-I5-J5)<0.01,"","不平衡"),IF(ABS(G5-H5+I5-J5)<0.01,"","不平衡")))",
                   nullptr, nullptr, true}),
      Json::array({"凭证表-1", "G5", "1", nullptr, nullptr, false}),
      Json::array({"凭证表-1", "M5",
                   "=IF(L5=\"\",\"\",INDEX(" + kRef + "!C:C,MATCH(L5," + kRef + "!B:B,0)))", nullptr,
                   nullptr, true}),
  });
  const auto cells_path = dir / "cells.json";
  // The expected cells go through a file, which spares the command line the quotes in the
  // formulas.
  testing::write_file(cells_path, cells.dump());
  // The checker is given all four sheets, though two of them were left as the template had them.
  const auto result = testing::check_with_openpyxl(path, domain::kStyleSigned,
                                                   "--sheet 科目余额表-1=科目余额表-1 --sheet 凭证表-1=凭证表-1 "
                                                   "--sheet 核算项目余额表-1=核算项目余额表-1 "
                                                   "--sheet 核算项目明细表-1=核算项目明细表-1 --cells " +
                                                       testing::shell_quote(cells_path.string()));
  EXPECT_EQ(result.exit_code, 0) << result.output;
}

}  // namespace
}  // namespace tabrivo::generation
