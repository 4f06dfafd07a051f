// The results the import workbook's formulas store beside their formulas:
// the spreadsheet operations they are computed with, the lookup into
// 科目余额表-1, each writer's stored values, and a run whose later files
// reach file 1 through an external link.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/domain_texts.h"
#include "generation/aux_balance_writer.h"
#include "generation/aux_detail_writer.h"
#include "generation/balance_lookup.h"
#include "generation/balance_writer.h"
#include "generation/formula_values.h"
#include "generation/import_format.h"
#include "generation/ooxml/cell_ref.h"
#include "generation/voucher_writer.h"
#include "generation_run_fixtures.h"

namespace tabrivo::generation {
namespace {

using formula::Value;
using Kind = Value::Kind;
using namespace testing;  // NOLINT: the run fixtures

// Stands for an empty cell, which equals both empty text and 0 and counts as 0 in arithmetic.
const Value kEmpty{};
const Value kNotAvailable = Value::of_error("#N/A");
const Value kWrongType = Value::of_error("#VALUE!");

// Gives the result stored beside the formula at an address such as K5. A missing cell, or one that
// holds a plain value, gives an error that no test expects, so a writer that stores a constant
// where a formula belongs fails even if the value is right.
Value result_at(const ooxml::Worksheet& sheet, std::string_view address) {
  const auto ref = ooxml::parse_cell_ref(address);
  const auto cell = sheet.cell(ref.row, ref.column);
  if (!cell || cell->kind != ooxml::CellKind::Formula) return Value::of_error("not a formula");
  return cell->result;
}

// Comparisons give the number 1 or 0 for true and false. An error operand passes through, and in
// add the #N/A on the left wins over the #VALUE! that the text would cause. choose looks at the
// picked branch alone: with condition 0, the #VALUE! in the other branch does not show.
TEST(FormulaValues, OperationsAsSpreadsheetsApplyThem) {
  struct Case {
    const char* name;
    Value got;
    Value expected;
  };
  // The last case differs from the others: an empty value stays empty inside a calculation and
  // turns into 0 when it becomes the final result of a formula.
  const std::vector<Case> cases = {
      {"texts equal ignoring case", formula::equal(formula::text("Ab"), formula::text("aB")), formula::number(1)},
      {"other letters fold too", formula::equal(formula::text("ÄÖ"), formula::text("äö")), formula::number(1)},
      {"借 is not 贷", formula::equal(formula::text("借"), formula::text("贷")), formula::number(0)},
      {"empty cell equals empty text", formula::equal(kEmpty, formula::text("")), formula::number(1)},
      {"empty cell equals zero", formula::equal(kEmpty, formula::number(0)), formula::number(1)},
      {"a number is no text", formula::equal(formula::number(1), formula::text("1")), formula::number(0)},
      {"a text is greater than any number", formula::greater(formula::text("x"), formula::number(1e9)),
       formula::number(1)},
      {"comparing an error gives it", formula::less(kNotAvailable, formula::number(0)), kNotAvailable},
      {"text in arithmetic", formula::add(formula::number(1), formula::text("数据错误")), kWrongType},
      {"empty cell counts 0", formula::subtract(kEmpty, formula::number(2)), formula::number(-2)},
      {"first error wins", formula::add(kNotAvailable, formula::text("x")), kNotAvailable},
      {"negate and absolute", formula::absolute(formula::negate(formula::number(3))), formula::number(3)},
      {"IF picks the branch", formula::choose(formula::number(0), kWrongType, formula::text("b")), formula::text("b")},
      {"IF on an error condition", formula::choose(kNotAvailable, formula::text("a"), formula::text("b")),
       kNotAvailable},
      {"IF on a text condition", formula::choose(formula::text("借"), formula::text("a"), formula::text("b")),
       kWrongType},
      {"an empty reference shows 0", formula::stored(kEmpty), formula::number(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(FormulaValues, WildcardsAsMatchReadsThem) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  // A star takes any run of characters, even none, a question mark takes exactly one, and a tilde
  // makes the next sign literal. So 1?01 fails on 10001, which is one character too long.
  // Characters count, not bytes: 科? matches 科目 although 目 takes three bytes in UTF-8. In a*b*c
  // against axxbyc the first star takes xx and the second y.
  const std::vector<Case> cases = {
      {"10*", "1001", true},   {"10*", "2001", false}, {"1?01", "1001", true},  {"1?01", "10001", false},
      {"*", "", true},         {"?", "", false},       {"科?", "科目", true},   {"1~*", "1*", true},
      {"1~*", "12", false},    {"a*b*c", "axxbyc", true}, {"a*b*c", "axxbyd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

// 科目余额表-1 of the signed style with the given codes, names 名{code}, all 借
// except the last, which is 贷.
ooxml::Worksheet balance_sheet(const std::vector<std::string>& codes,
                               std::vector<std::optional<double>> opening = {}) {
  Texts code_values, names, directions;
  for (const auto& code : codes) {
    code_values.push_back(code);
    names.push_back("名" + code);
    directions.push_back("借");
  }
  // back() on an empty vector is undefined, hence the test. With a single code the first row is
  // also the last, so that one account is 贷.
  if (!directions.empty()) directions.back() = "贷";
  // The default opening makes each row balance: 1 + 2 - 0.5 = 2.5, the closing value below. A
  // caller with its own openings gives one per code, to match the length of the other columns.
  if (opening.empty()) opening.assign(codes.size(), 1.0);
  const std::size_t rows = codes.size();
  const Table table({Column::texts("科目编号", code_values), Column::texts("科目名称", names),
                     Column::texts("借贷方向", directions), Column::floats("期初数", opening),
                     Column::floats("借方发生额", Floats(rows, 2.0)),
                     Column::floats("贷方发生额", Floats(rows, 0.5)), Column::floats("期末数", Floats(rows, 2.5))});
  // Template and writer must get the same style, because the columns move with it: the balance
  // check sits in K for this style and in O for the other two.
  ooxml::Worksheet sheet = template_book(domain::kStyleSigned).copy_sheet(kBalanceSheetName);
  write_balance_sheet(sheet, domain::kStyleSigned, table);
  return sheet;
}

TEST(BalanceLookup, FindsTheFirstRowLikeMatch) {
  // The codes fill column B from row 5 down, so the duplicate 1001 is in rows 5 and 7, and 2202,
  // the one 贷 account, is in row 8.
  const ooxml::Worksheet sheet = balance_sheet({"1001", "A01", "1001", "2202"});
  const BalanceLookup lookup(sheet);
  struct Case {
    Value key;
    LookupColumn column;
    Value expected;
  };
  // The answers follow the formula the voucher sheet stores,
  // IF(L5="","",INDEX(...,MATCH(L5,...,0))). An empty key takes the first branch and gives empty
  // text, an error key makes the condition an error and comes back unchanged, and a key without a
  // match gives #N/A. A text key also works as a pattern, which is how 22* reaches 2202.
  const std::vector<Case> cases = {
      {formula::text("1001"), LookupColumn::Name, formula::text("名1001")},
      {formula::text("a01"), LookupColumn::Name, formula::text("名A01")},  // case does not matter
      {formula::text("2202"), LookupColumn::Direction, formula::text("贷")},
      {formula::text("22*"), LookupColumn::Name, formula::text("名2202")},
      {formula::text("9999"), LookupColumn::Name, kNotAvailable},
      {formula::text("数据错误"), LookupColumn::Name, kNotAvailable},
      {formula::number(1001), LookupColumn::Name, kNotAvailable},  // a number never matches a text code
      {formula::text(""), LookupColumn::Name, formula::text("")},
      {kEmpty, LookupColumn::Direction, formula::text("")},
      {kWrongType, LookupColumn::Name, kWrongType},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lookup.lookup(c.key, c.column), c.expected) << c.key.text << " " << static_cast<int>(c.column);
  // The header row is part of B:B, as it is for the spreadsheet.
  const auto header_code = sheet.cell(4, 2)->text;
  // Column 2 is B, the codes, and column 3 is C, the names, so a match on row 4 gives the heading
  // of the name column.
  EXPECT_EQ(lookup.lookup(formula::text(header_code), LookupColumn::Name).text, sheet.cell(4, 3)->text);
}

TEST(BalanceLookup, CachesTheCellsItReadsForTheExternalLink) {
  // The sheet is a temporary that is gone after this statement, so the calls below need a lookup
  // that keeps its own copy of what it read.
  const BalanceLookup lookup(balance_sheet({"1001", "2202"}));
  const auto book = lookup.external_book("前端数据-1.xlsx");
  EXPECT_EQ(book->file_name, "前端数据-1.xlsx");
  EXPECT_EQ(book->sheet_name, "科目余额表-1");
  std::vector<std::string> row_five;
  for (const auto& cell : book->cells)
    if (cell.row == 5) row_five.push_back(ooxml::cell_ref_text(cell.row, cell.column) + "=" + cell.text);
  // The cached cells are the code, name and direction. The amounts of the row stay out, since no
  // lookup reads them.
  EXPECT_EQ(row_five, (std::vector<std::string>{"B5=1001", "C5=名1001", "F5=借"}));
  // Starts at 1 because each cell is compared with the one before it.
  for (std::size_t i = 1; i < book->cells.size(); ++i) {
    const auto& before = book->cells[i - 1];
    const auto& cell = book->cells[i];
    // The order rises strictly, by row and then by column, so no cell can appear twice. Sheet data
    // in an OOXML file runs in this order too.
    EXPECT_TRUE(before.row < cell.row || (before.row == cell.row && before.column < cell.column));
    // These are B, the code column that is searched, and C and F, the columns an answer is taken
    // from.
    EXPECT_TRUE(cell.column == 2 || cell.column == 3 || cell.column == 6);
  }
}

TEST(StoredResults, BalanceCheckAndSignedBalances) {
  // Signed: 1 + 2 - 0.5 = 2.5 balances; 1.2 does not; a marked opening gives #VALUE!.
  const ooxml::Worksheet signed_sheet = balance_sheet({"1001", "1002", "2202"}, {1.0, 1.2, std::nullopt});
  EXPECT_EQ(result_at(signed_sheet, "K5"), formula::text(""));
  // Row 6 works out to 1.2 + 2 - 0.5 = 2.7, against a closing value of 2.5.
  EXPECT_EQ(result_at(signed_sheet, "K6"), formula::text("不平衡"));
  // A missing number is written as a text, and arithmetic on a text gives #VALUE!, so the check
  // shows the error and not 不平衡.
  EXPECT_EQ(result_at(signed_sheet, "K7"), kWrongType);

  // 借 accounts. Direction style: 贷 100 opening is -100; 借 +5 - 2 gives 借 -97.
  const Table direction({Column::texts("科目编号", Texts{"1001", "1002"}),
                         Column::texts("科目名称", Texts{"现金", "银行"}), Column::texts("借贷方向", Texts{"借", "借"}),
                         Column::texts("期初方向", Texts{"贷", "借"}), Column::floats("期初余额", Floats{100.0, 1.0}),
                         Column::floats("借方发生额", Floats{5.0, 1.0}), Column::floats("贷方发生额", Floats{2.0, 0.0}),
                         Column::texts("期末方向", Texts{"借", "借"}), Column::floats("期末余额", Floats{-97.0, 9.0})});
  ooxml::Worksheet sheet = template_book(domain::kStyleDirectionColumn).copy_sheet(kBalanceSheetName);
  write_balance_sheet(sheet, domain::kStyleDirectionColumn, direction);
  EXPECT_EQ(result_at(sheet, "I5"), formula::number(-100));
  // The closing direction agrees with the account's, so -97 keeps its sign.
  EXPECT_EQ(result_at(sheet, "N5"), formula::number(-97));
  EXPECT_EQ(result_at(sheet, "O5"), formula::text(""));
  // Row 6 works out to 1 + 1 - 0 = 2, while the table gives a closing of 9.
  EXPECT_EQ(result_at(sheet, "O6"), formula::text("不平衡"));

  // Two columns, a 贷 account: opening 贷 50 - 借 10 = 40, closing 贷 45: 40 - 0 + 5 = 45.
  const Table two({Column::texts("科目编号", Texts{"2202"}), Column::texts("科目名称", Texts{"应付"}),
                   Column::texts("借贷方向", Texts{"贷"}), Column::floats("期初借方", Floats{10.0}),
                   Column::floats("期初贷方", Floats{50.0}), Column::floats("借方发生额", Floats{0.0}),
                   Column::floats("贷方发生额", Floats{5.0}), Column::floats("期末借方", Floats{0.0}),
                   Column::floats("期末贷方", Floats{45.0})});
  // Replaces the direction-style sheet, so the same addresses now read the two-column layout.
  sheet = template_book(domain::kStyleTwoColumns).copy_sheet(kBalanceSheetName);
  write_balance_sheet(sheet, domain::kStyleTwoColumns, two);
  EXPECT_EQ(result_at(sheet, "I5"), formula::number(40));
  EXPECT_EQ(result_at(sheet, "N5"), formula::number(45));
  EXPECT_EQ(result_at(sheet, "O5"), formula::text(""));
}

TEST(StoredResults, LookupsOfEveryWriter) {
  const BalanceLookup lookup(balance_sheet({"1001", "2202"}));
  // The target is made from the lookup's address, so the lookup has to stay alive until the last
  // writer below is done.
  const LookupTarget target = LookupTarget::same_workbook(&lookup);

  // One code the balance has, one it lacks and one missing value, which land in rows 5, 6 and 7.
  Texts codes{"1001", "9999", std::nullopt};
  const std::size_t rows = codes.size();
  const Table journal({Column::texts("记账时间", Texts(rows, "2023-01-01")), Column::texts("会计年", Texts(rows, "2023")),
                       Column::texts("会计月", Texts(rows, "01")), Column::texts("凭证种类", Texts(rows, "记")),
                       Column::texts("凭证编号", Texts(rows, "1")), Column::ints("编号", Ints(rows, 1)),
                       Column::texts("业务说明", Texts(rows, "摘要")), Column::texts("科目编号", codes),
                       Column::floats("借方发生额", Floats(rows, 1.0)), Column::floats("贷方发生额", Floats(rows, 0.0))});
  ooxml::Worksheet vouchers = template_book(domain::kStyleSigned).copy_sheet("凭证表-1");
  write_voucher_sheet(vouchers, 1, RowSlice::all(journal), target);
  // Column L holds the code and M the name looked up for it.
  EXPECT_EQ(result_at(vouchers, "M5"), formula::text("名1001"));
  // An unknown code shows as #N/A. Empty text is the answer for an empty code cell, so the two
  // cases stay distinct.
  EXPECT_EQ(result_at(vouchers, "M6"), kNotAvailable);
  EXPECT_EQ(result_at(vouchers, "M7"), kNotAvailable);  // the marked code "数据错误"

  // The codes run in the opposite order to the balance rows, so a name taken by row position and
  // not by code would fail below.
  const Table detail_table(
      {Column::texts("记账时间", Texts(2, "2023-01-01")), Column::texts("会计年", Texts(2, "2023")),
       Column::texts("会计月", Texts(2, "01")), Column::texts("凭证种类", Texts(2, "记")),
       Column::texts("凭证编号", Texts(2, "1")), Column::ints("编号", Ints(2, 1)),
       Column::texts("业务说明", Texts(2, "摘要")), Column::texts("科目编号", Texts{"2202", "1001"}),
       Column::texts("核算项目类型编号", Texts(2, "01")), Column::texts("核算项目类型名称", Texts(2, "客户")),
       Column::texts("核算项目ID", Texts(2, "C1")), Column::texts("核算项目名称", Texts(2, "甲")),
       Column::floats("借方发生额", Floats(2, 1.0)), Column::floats("贷方发生额", Floats(2, 0.0))});
  ooxml::Worksheet detail = template_book(domain::kStyleSigned).copy_sheet("核算项目明细表-1");
  write_subsidiary_sheet(detail, 1, RowSlice::all(detail_table), target);
  EXPECT_EQ(result_at(detail, "J5"), formula::text("名2202"));
  EXPECT_EQ(result_at(detail, "J6"), formula::text("名1001"));

  // Two columns: 2202 is a 贷 account, so 期初数 J = 贷 - 借 = 2 - 1.
  const Table aux({Column::texts("科目编号", Texts{"2202", "7777"}), Column::texts("核算项目类型编号", Texts(2, "01")),
                   Column::texts("核算项目类型名称", Texts(2, "客户")), Column::texts("核算项目编号", Texts(2, "C1")),
                   Column::texts("核算项目名称", Texts(2, "甲")), Column::floats("期初借方", Floats(2, 1.0)),
                   Column::floats("期初贷方", Floats(2, 2.0)), Column::floats("借方发生额", Floats(2, 0.0)),
                   Column::floats("贷方发生额", Floats(2, 0.0)), Column::floats("期末借方", Floats(2, 4.0)),
                   Column::floats("期末贷方", Floats(2, 1.0))});
  ooxml::Worksheet aux_sheet = template_book(domain::kStyleTwoColumns).copy_sheet("核算项目余额表-1");
  // In this layout B takes the name and G the direction from the balance, and the signed opening
  // in J and closing in O depend on that direction.
  write_auxiliary_sheet(aux_sheet, domain::kStyleTwoColumns, RowSlice::all(aux), target);
  EXPECT_EQ(result_at(aux_sheet, "B5"), formula::text("名2202"));
  EXPECT_EQ(result_at(aux_sheet, "G5"), formula::text("贷"));
  EXPECT_EQ(result_at(aux_sheet, "J5"), formula::number(1));
  // The closing is signed the same way as the opening: 贷 1 - 借 4 = -3.
  EXPECT_EQ(result_at(aux_sheet, "O5"), formula::number(-3));
  EXPECT_EQ(result_at(aux_sheet, "G6"), kNotAvailable);  // a code the balance lacks
  // Without a direction there is no way to choose the sign, so the #N/A carries on into the
  // balance instead of becoming a plausible number.
  EXPECT_EQ(result_at(aux_sheet, "J6"), kNotAvailable);
}

TEST(StoredResults, SplitBalancesOfTheDirectionStyle) {
  // 贷 -120 is a debit balance of 120.
  const Table aux({Column::texts("科目编号", Texts{"1001"}), Column::texts("核算项目类型编号", Texts{"01"}),
                   Column::texts("核算项目类型名称", Texts{"客户"}), Column::texts("核算项目编号", Texts{"C1"}),
                   Column::texts("核算项目名称", Texts{"甲"}), Column::texts("期初方向", Texts{"贷"}),
                   Column::floats("期初数", Floats{-120.0}), Column::floats("借方发生额", Floats{0.0}),
                   Column::floats("贷方发生额", Floats{0.0}), Column::texts("期末方向", Texts{"借"}),
                   Column::floats("期末数", Floats{std::nullopt})});
  ooxml::Worksheet sheet = template_book(domain::kStyleDirectionColumn).copy_sheet("核算项目余额表-1");
  // With just one code, balance_sheet makes 1001 a 贷 account.
  const BalanceLookup lookup(balance_sheet({"1001"}));
  write_auxiliary_sheet(sheet, domain::kStyleDirectionColumn, RowSlice::all(aux), LookupTarget::same_workbook(&lookup));
  EXPECT_EQ(result_at(sheet, "H5"), formula::number(120));
  EXPECT_EQ(result_at(sheet, "I5"), formula::number(0));
  // The marked 期末数 is a text: a text is greater than 0, so IF gives the cell itself.
  EXPECT_EQ(result_at(sheet, "N5"), formula::text("数据错误"));
  // The 贷 side is a plain 0, so the mark shows once, on the side that 期末方向 names, and no #VALUE!
  // arises from it.
  EXPECT_EQ(result_at(sheet, "O5"), formula::number(0));
}

// A run over two files: file 1 looks up its own sheet, file 2 links to file 1.
class LinkedFiles : public GenerationRun {};

TEST_F(LinkedFiles, FileTwoReachesFileOneThroughAnExternalLink) {
  // Two rows to a sheet and one voucher sheet to a file push the end of the journal into 凭证表-2,
  // which lands in a second file. Both limits and the stored tables have to be in place before
  // run().
  options_.rows_per_sheet = 2;
  options_.voucher_sheets_per_file = 1;
  store_.store_balance(balance_table(2));
  store_.store_journal("j.xls", long_journal(3));
  const auto events = run();
  // Asserted, not just expected, because the steps below open the files that a clean run leaves
  // behind.
  ASSERT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
  ASSERT_EQ(output(1).sheet_names(), (std::vector<std::string>{"科目余额表-1", "凭证表-1"}));

  const auto linked = ooxml::Workbook::read_file(dir_ / "前端数据-2.xlsx");
  const auto m5 = linked.sheet("凭证表-2").cell(5, 13);
  // Reading through an empty optional is undefined, so the test stops here if the cell is missing.
  ASSERT_TRUE(m5.has_value());
  // The [1] is the position of the link in the workbook's list of external links. The formula does
  // not hold the file name; that is in the link's target, which the script below prints.
  EXPECT_EQ(m5->formula, R"(IF(L5="","",INDEX('[1]科目余额表-1'!C:C,MATCH(L5,'[1]科目余额表-1'!B:B,0))))");
  EXPECT_EQ(m5->result.kind, Kind::None);  // results are not read back; openpyxl reads them below
  const auto first = output(1);
  const auto local = first.sheet("凭证表-1").cell(5, 13);
  // Within file 1 the formula is the same but for the missing [1], so both files look up by the
  // same rule.
  EXPECT_EQ(local->formula, R"(IF(L5="","",INDEX('科目余额表-1'!C:C,MATCH(L5,'科目余额表-1'!B:B,0))))");

  // An independent reader sees the link, its cached cells and the stored results.
  const auto read = run_command(
      "/usr/bin/python3 -c " +
      shell_quote("import sys, openpyxl\n"
                  "for n in (1, 2):\n"
                  "    wb = openpyxl.load_workbook(sys.argv[n], data_only=True, keep_links=True)\n"
                  "    for link in wb._external_links:\n"
                  "        book = link.file_link\n"
                  "        print('link', book.Target, book.TargetMode)\n"
                  "        cells = link.externalBook.sheetDataSet.sheetData[0].row\n"
                  "        print('cached', [(c.r, c.v) for r in cells if r.r == 5 for c in r.cell])\n"
                  "    for ws in wb.worksheets:\n"
                  "        if ws.title.startswith('凭证表'): print(ws.title, ws['M5'].value)\n"
                  "    if n == 1: print('check', repr(wb['科目余额表-1']['K5'].value))\n") +
      " " + shell_quote((dir_ / "前端数据-1.xlsx").string()) + " " + shell_quote((dir_ / "前端数据-2.xlsx").string()));
  // A failure of the script itself, such as openpyxl not being installed, stops the test here with
  // its output shown.
  ASSERT_EQ(read.exit_code, 0) << read.output;
  // With data_only set, openpyxl returns stored results and not formulas, so these names prove
  // what the writers saved. File 1 prints no link line because it has no external link. The link
  // target of file 2 is a bare file name, which is looked for beside file 2 and so holds when both
  // files move together.
  EXPECT_EQ(read.output,
            "凭证表-1 科目0\n"
            "check None\n"  // an empty text result reads as None
            "link 前端数据-1.xlsx External\n"
            "cached [('B5', '1001'), ('C5', '科目0'), ('F5', '借')]\n"
            "凭证表-2 科目0\n");
}

// Both files copied to another folder: file 2 links to file 1 beside it, and
// LibreOffice's recalculation gives every lookup the balance's name.
// A LibreOffice start costs half a minute on a loaded machine, so this runs
// with the large tier (TABRIVO_LARGE_SAMPLES set).
TEST_F(LinkedFiles, FileTwoResolvesAgainstFileOneAfterBothAreMoved) {
  // This cheap test comes first, so an ordinary run does not start a shell to look for soffice.
  // GTEST_SKIP also leaves the test at once.
  if (std::getenv("TABRIVO_LARGE_SAMPLES") == nullptr) GTEST_SKIP() << "set TABRIVO_LARGE_SAMPLES to run";
  if (run_command("command -v soffice").exit_code != 0)
    GTEST_SKIP() << "soffice not found: install libreoffice-calc-nogui to run this check";
  // The same limits as in the test above, so that the run again spreads over two linked files.
  options_.rows_per_sheet = 2;
  options_.voucher_sheets_per_file = 1;
  store_.store_balance(balance_table(2));
  store_.store_journal("j.xls", long_journal(3));
  // The script needs finished files, so a run that did not end cleanly stops the test before
  // LibreOffice is started.
  ASSERT_EQ(run().back().kind, RunEvent::CleanFinish);
  // The script gets the output folder as its one argument, quoted for the shell in case the path
  // holds spaces.
  const auto check = run_command("/usr/bin/python3 " + shell_quote(TABRIVO_LOOKUP_CHECK_SCRIPT) + " " +
                                 shell_quote(dir_.path().string()));
  // The exit code is the verdict, and the script's output is shown if it is not 0.
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

}  // namespace
}  // namespace tabrivo::generation
