/*
 * Applies step lists written as JSON to small tables and compares the resulting rows, the names of
 * the added fields and the refusal messages. run() reads the list with read_steps and passes the
 * rows through apply_steps, so a refusal from either one reaches the test. texts_of() turns the
 * result into plain texts, which lets a whole table be compared at once but hides the kind of a
 * cell; the test on copied cells therefore compares the cell itself.
 */
#include "steps/apply_steps.h"

#include <gtest/gtest.h>

#include "expect_display_error.h"

namespace tabrivo::steps {
namespace {

// Passed to read_steps as the check on `into` names. It accepts any name, so these tests do not
// depend on the fields of a sheet type.
bool any_field(std::string_view) { return true; }

// Makes a text cell. Numbers in the tables are written as double or std::int64_t, because the kind
// of a cell can change the result, as it does for periods.
Cell t(const char* text) { return std::string(text); }
const Cell kEmpty = std::monostate{};

// Takes the rows by value because apply_steps consumes them; the caller's table stays as it was.
SteppedRows run(const char* steps, std::vector<Row> rows, StepContext context = {}) {
  // A count of 0 means "not set" and is replaced by the width of the first row. A table with short
  // rows must therefore start with a full one, or set the count itself.
  if (context.column_count == 0) context.column_count = rows.empty() ? 0 : rows.front().size();
  return apply_steps(std::move(rows), read_steps(Json::parse(steps), "steps", any_field), context);
}

// Numbers go through cell_text, so 120.5 is compared as "120.5" and the integer 80 as "80".
std::vector<std::vector<std::string>> texts_of(const SteppedRows& stepped) {
  std::vector<std::vector<std::string>> texts;
  for (const auto& row : stepped.rows) {
    texts.emplace_back();
    for (const auto& cell : row) texts.back().push_back(cell_text(cell));
  }
  return texts;
}

using Texts = std::vector<std::vector<std::string>>;

TEST(ApplySteps, ReshapesTheLayoutsOfRealExports) {
  const struct {
    const char* name;
    // Columns are counted from 0, so "columns": [0, 1] means the first two.
    const char* steps;
    // Blank text counts as empty for fillDown: the cell with two spaces takes 2019-01-05 from
    // above. A cell with nothing above it stays empty.
    std::vector<Row> rows;
    // New columns follow the sheet's own, and the source cells keep their text. The direction " 贷
    // " with 80 matches despite its spaces, stays " 贷 ", and adds 0 for debit and 80 for credit.
    Texts expected;
    // Lists the new columns from left to right, in the order of `into`. Steps that only fill or
    // filter add none.
    std::vector<std::string> added;
  } cases[] = {
      {"voucher fields only on each voucher's first line",
       R"([{"op": "fillDown", "columns": [0, 1]}])",
       {{t("2019-01-05"), t("记-1"), t("1001")},
        {kEmpty, kEmpty, t("2202")},
        {t("  "), kEmpty, t("6602")},
        {t("2019-01-06"), t("记-2"), t("1002")},
        {kEmpty, kEmpty, t("1122")}},
       {{"2019-01-05", "记-1", "1001"},
        {"2019-01-05", "记-1", "2202"},
        {"2019-01-05", "记-1", "6602"},
        {"2019-01-06", "记-2", "1002"},
        {"2019-01-06", "记-2", "1122"}},
       {}},
      {"nothing above the first empty cell",
       R"([{"op": "fillDown", "columns": [0]}])",
       {{kEmpty, t("a")}, {t("x"), t("b")}},
       {{"", "a"}, {"x", "b"}},
       {}},
      {"one amount and a direction column",
       R"([{"op": "splitByDirection", "amount": 1, "direction": 0, "into": ["借方发生额", "贷方发生额"]}])",
       {{t("借"), 120.5}, {t(" 贷 "), std::int64_t{80}}},
       {{"借", "120.5", "120.5", "0"}, {" 贷 ", "80", "0", "80"}},
       {"借方发生额", "贷方发生额"}},
      {"direction as 1 and -1",
       R"([{"op": "splitByDirection", "amount": 1, "direction": 0, "debit": ["1"], "credit": ["-1"],
            "into": ["借方发生额", "贷方发生额"]}])",
       {{std::int64_t{1}, t("5")}, {std::int64_t{-1}, t("7")}},
       {{"1", "5", "5", "0"}, {"-1", "7", "0", "7"}},
       {"借方发生额", "贷方发生额"}},
      {"code and name in one cell",
       R"([{"op": "splitCodeName", "column": 0, "into": ["科目编号", "科目名称"]}])",
       {{t("1002 银行存款")}, {t("100201银行存款-工商银行")}},
       {{"1002 银行存款", "1002", "银行存款"}, {"100201银行存款-工商银行", "100201", "银行存款-工商银行"}},
       {"科目编号", "科目名称"}},
      {"voucher word and number in one cell",
       R"([{"op": "splitVoucher", "column": 0, "into": ["凭证种类", "凭证编号"]}])",
       {{t("记 - 1")}, {t("转-0063")}},
       {{"记 - 1", "记", "1"}, {"转-0063", "转", "0063"}},
       {"凭证种类", "凭证编号"}},
      {"local-currency rows of a balance per currency",
       R"([{"op": "keepRows", "column": 1, "equals": ["人民币"]}])",
       {{t("1002"), t("人民币")}, {t("1002"), t("美元")}, {t("1122"), t(" 人民币")}},
       {{"1002", "人民币"}, {"1122", " 人民币"}},
       {}},
      {"account rows without the item rows",
       R"([{"op": "dropRows", "column": 1, "empty": false}])",
       {{t("1122"), kEmpty}, {t("1122"), t("客户甲")}, {t("2202"), t("")}},
       {{"1122", ""}, {"2202", ""}},
       {}},
      {"rows with an empty column dropped",
       R"([{"op": "dropRows", "column": 1, "empty": true}])",
       {{t("1122"), kEmpty}, {t("1122"), t("客户甲")}},
       {{"1122", "客户甲"}},
       {}},
      {"subtotal rows by a pattern",
       R"([{"op": "dropRows", "column": 0, "pattern": "合计|小计"}])",
       {{t("本月合计")}, {t("1001")}, {t("本年累计小计")}},
       {{"1001"}},
       {}},
      {"a fixed voucher type",
       R"([{"op": "constant", "value": "记", "into": ["凭证种类"]}])",
       {{t("1")}, {t("2")}},
       {{"1", "记"}, {"2", "记"}},
       {"凭证种类"}},
      {"a period column",
       R"([{"op": "period", "column": 0, "into": ["会计年", "会计月"]}])",
       {{t("2019.1")}, {t("2019年2期")}, {t("2019-03")}},
       {{"2019.1", "2019", "1"}, {"2019年2期", "2019", "2"}, {"2019-03", "2019", "3"}},
       {"会计年", "会计月"}},
      {"steps in order: fill, then split the filled cells",
       R"([{"op": "fillDown", "columns": [0]},
           {"op": "splitVoucher", "column": 0, "into": ["凭证种类", "凭证编号"]}])",
       {{t("记-12")}, {kEmpty}},
       {{"记-12", "记", "12"}, {"记-12", "记", "12"}},
       {"凭证种类", "凭证编号"}},
      {"short rows are padded to the sheet's columns",
       R"([{"op": "constant", "value": "x", "into": ["凭证种类"]}])",
       {{t("a"), t("b")}, {t("c")}},
       {{"a", "b", "x"}, {"c", "", "x"}},
       {"凭证种类"}},
  };
  for (const auto& c : cases) {
    const auto stepped = run(c.steps, c.rows);
    EXPECT_EQ(texts_of(stepped), c.expected) << c.name;
    EXPECT_EQ(stepped.added_fields, c.added) << c.name;
  }
}

// 2019.5 must still be a number after it is copied down. Compared as text, a cell turned into the
// string "2019.5" would look the same.
TEST(ApplySteps, KeepsTheKindOfCopiedCells) {
  const auto stepped = run(R"([{"op": "fillDown", "columns": [0]}])", {{2019.5}, {kEmpty}});
  EXPECT_EQ(stepped.rows[1][0], Cell(2019.5));
}

// As a number, 2019.10 is the same value as 2019.1, so the cell alone cannot tell October from
// January. The date in column 1 decides for each row: 2019-10-31 gives month 10 and 2019-01-31
// gives month 1.
TEST(ApplySteps, PeriodStoredAsANumberTakesTheMonthFromTheRowsDate) {
  StepContext context;
  context.column_count = 2;
  // Tells the period step where to find the row's date; without a date the same number is refused,
  // as the next test shows.
  context.date_column = 1;
  const auto stepped = run(R"([{"op": "period", "column": 0, "into": ["会计年", "会计月"]}])",
                           {{2019.1, t("2019-10-31")}, {2019.1, t("2019-01-31")}}, context);
  EXPECT_EQ(texts_of(stepped), (Texts{{"2019.1", "2019-10-31", "2019", "10"}, {"2019.1", "2019-01-31", "2019", "1"}}));
}

TEST(ApplySteps, RefusalsNameTheRowAndColumn) {
  // The column count is left unset, so run() takes it from each case's own rows; the last case
  // relies on this to get a sheet of one column.
  StepContext context;
  context.first_row_number = 4;  // three header rows removed before the steps
  const struct {
    const char* name;
    const char* steps;
    std::vector<Row> rows;
    // Rows are numbered from first_row_number and columns from 0: a fault in the second row of a
    // table is reported as row 4 + 1 = 5.
    const char* message;
  } cases[] = {
      {"direction of neither side",
       R"([{"op": "splitByDirection", "amount": 1, "direction": 0, "into": ["借方发生额", "贷方发生额"]}])",
       {{t("借"), t("1")}, {t("平"), t("2")}},
       "第 5 行第 0 列的方向“平”既不是借方也不是贷方（借方：借；贷方：贷）"},
      {"period 2019.1 as a number without a date",
       R"([{"op": "period", "column": 0, "into": ["会计年", "会计月"]}])",
       {{2019.1}},
       "第 4 行第 0 列的期间是数字 2019.1，无法区分 1 月和 10 月，且该行没有记账时间；请把该列改为文本格式后重新导出"},
      {"period that is none",
       R"([{"op": "period", "column": 0, "into": ["会计年", "会计月"]}])",
       {{t("2019.1")}, {t("合计")}},
       "第 5 行第 0 列的期间“合计”无法识别，应为“2019.1”“2019年1期”“2019-01”或“1期”"},
      {"period without a year and no year set",
       R"([{"op": "period", "column": 0, "into": ["会计年", "会计月"]}])",
       {{t("1期")}},
       "第 4 行第 0 列的期间“1期”没有年份，且没有设置年份"},
      {"column beyond the sheet",
       R"([{"op": "dropRows", "column": 3, "empty": true}])",
       {{t("a")}},
       "“steps[0].column”第 3 列不存在（表格只有 1 列，列号从 0 开始）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole run is inside the macro, so a refusal may come from reading the list or from
    // applying it.
    EXPECT_DISPLAY_ERROR(run(c.steps, c.rows, context), c.message);
  }
}

// The row of "X" is third in the input but second once the 合计 row is dropped. The message must
// still say row 3, so each row has to keep its original number through the filters.
TEST(ApplySteps, RowNumbersFollowTheRowsThatAreLeft) {
  StepContext context;
  context.column_count = 2;
  EXPECT_DISPLAY_ERROR(run(R"([{"op": "dropRows", "column": 0, "pattern": "合计"},
                               {"op": "splitByDirection", "amount": 1, "direction": 0,
                                "into": ["借方发生额", "贷方发生额"]}])",
                           {{t("合计"), t("1")}, {t("借"), t("1")}, {t("X"), t("1")}}, context),
                       "第 3 行第 0 列的方向“X”既不是借方也不是贷方（借方：借；贷方：贷）");
}

}  // namespace
}  // namespace tabrivo::steps
