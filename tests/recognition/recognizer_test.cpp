// The recognition of small sheets: header rows, two-row headers, content,
// one field per column, the proposed rows, keywords and year, the messages,
// and the bounds of what is looked at. Cases of the pages' earlier rules
// that still hold are among them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/domain_texts.h"
#include "recognition/recognizer.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;
using steps::Cell;
using steps::Row;

// A cell with no value, kept apart from T(""), a cell that holds an empty text. The two-line
// header is tried once with each, and both must give the same fields.
const Cell N = std::monostate{};
// Goes through std::string, so the cell holds its own copy of the text. The pointer must not be
// null; the calls here pass literals.
Cell T(const char* text) { return std::string(text); }
// A whole number, as opposed to the double that D makes: account codes stored as numbers are
// I(1001), a year and a month column I(2019) and I(3).
Cell I(std::int64_t value) { return value; }
Cell D(double value) { return value; }

// The sheet, padded to its widest row, read to the end.
SheetSample whole(std::vector<Row> rows) {
  SheetSample sample;
  // The widest row sets the column count. This has to run over all rows before the padding below,
  // which uses the final count.
  for (const auto& row : rows) sample.columns = std::max(sample.columns, row.size());
  // Short rows get default-made cells at their end, so a title row of one cell becomes as wide as
  // the table under it.
  for (auto& row : rows) row.resize(sample.columns);
  sample.head = rows;
  // The tail starts at row 0 and repeats the head, so a row has the same number in both, and the
  // rows after the last code can be counted from the full sheet.
  sample.tail = SheetTail{0, rows};
  return sample;
}

// One entry per column in sheet order, so comparing the whole vector also checks each field's
// position. A column without a field shows up as 不适用.
std::vector<std::string> fields(const Recognition& result) {
  std::vector<std::string> out;
  for (const auto& column : result.columns) out.push_back(column.field);
  return out;
}

// One line per message, written as kind:text. Tests search it for a part, compare it whole to rule
// out further messages, or print it when a check fails.
std::string message_texts(const Recognition& result) {
  std::string out;
  for (const auto& message : result.messages) out += message.kind + ":" + message.text + "\n";
  return out;
}

// The order is that of the columns from left to right, so a sheet that expects this list must lay
// its columns out the same way. The sheet with 本年累计 puts the turnover before the opening balance
// and so spells out its own list.
const std::vector<std::string> kTwoColumnFields = {"科目编号", "科目名称", "期初余额借方数", "期初余额贷方数",
                                                   "借方发生额", "贷方发生额", "期末余额借方数", "期末余额贷方数"};

// One sheet with the result expected for it. Row and column numbers count from 0. The last two
// members have defaults, so a case without keywords or a year may stop after the row counts.
struct Case {
  const char* name;
  MappingPage page;
  // A view that does not own its characters, so the text given here must outlive the list of
  // cases.
  std::string_view style;
  std::vector<Row> rows;
  std::vector<std::string> fields;
  std::vector<std::size_t> header_rows;
  // The number of rows above the data: a title in row 0 and a header in row 1 give 2.
  std::optional<std::size_t> before;
  // The number of rows below the last row with an account code. 0 says that no row follows it,
  // which differs from no value, where nothing is proposed.
  std::optional<std::size_t> after;
  std::string keywords = "";
  std::optional<int> year = std::nullopt;
};

// A data row with a code in its first cell and 0 in the others, the name column included, so the
// columns of these sheets have to be told by their headers and not by lifelike cells.
Row code_row(Cell code, std::size_t width) {
  Row row(width, I(0));
  // The first cell is written without a check, so the width must be at least 1.
  row[0] = std::move(code);
  return row;
}

// Builds the list anew on each call. Two tests walk through it: one compares the exact results,
// the other checks a rule that must hold for each sheet whatever its fields are.
std::vector<Case> cases() {
  // A group name stands over two columns but fills only the left cell. The empty right cell must
  // still count as part of the group, or the 贷方 below it could not be told from the other two.
  const Row two_line_top = {T("科目编码"), T("科目名称"), T("期初余额"), N, T("本期发生额"), N, T("期末余额"), N};
  const Row two_line_top_empty = {T("科目编码"), T("科目名称"), T("期初余额"), T(""), T("本期发生额"), T(""), T("期末余额"), T("")};
  // The second header line says only 借方 or 贷方, three times over. Which amount is meant comes from
  // the group above: 借方 in column 2 under 期初余额 becomes 期初余额借方数.
  const Row two_line_sides = {N, N, T("借方"), T("贷方"), T("借方"), T("贷方"), T("借方"), T("贷方")};
  // Their 记-1 voucher column is split by a proposed step (step_proposals_test),
  // so it is 不适用 itself.
  const std::vector<Row> journal_rows = {
      {T("2023-01-05"), T("记-1"), T("提现"), T("1001"), T("现金"), D(100), D(0)},
      {T("2023-01-06"), T("记-2"), T("付款"), T("2202"), T("应付"), D(0), D(100)}};
  // Takes the first list by value and returns it with the second appended, so the shared journal
  // rows stay unchanged. Calls can be nested, as where a title and header, the journal rows and a
  // total row are joined.
  auto with = [](std::vector<Row> rows, const std::vector<Row>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  };
  // After the fields come the header rows, the rows before the data and the rows after it. The
  // first sheet has {0, 1}, 2, 1: two header lines, data from row 2, and one 合计 row below the last
  // code, 2202. In the sheet with subtotals the count after is 2, for 负债类小计 and 合计. 资产类小计 stands
  // above 2202, so no count at the end can reach it, and the keyword 小计 has to catch it.
  return {
      {"the described two-line header, empty partner cells as null", MappingPage::Balance, domain::kStyleTwoColumns,
       {two_line_top, two_line_sides, code_row(T("1001"), 8), code_row(T("100101"), 8), code_row(T("2202"), 8),
        code_row(T("合计"), 8)},
       kTwoColumnFields, {0, 1}, 2, 1},
      {"the described two-line header, empty partner cells as empty texts", MappingPage::Balance,
       domain::kStyleTwoColumns,
       {two_line_top_empty, two_line_sides, code_row(T("1001"), 8), code_row(T("2202"), 8)},
       kTwoColumnFields, {0, 1}, 2, 0},
      {"one header row below a title, codes as numbers, a lone opening amount and an empty partner",
       MappingPage::Balance, domain::kStyleTwoColumns,
       {{T("科目余额表")},
        {T("科目编号"), T("科目名称"), T("期初余额"), T("期初余额贷"), T("借方"), T("贷方"), T("期末余额"), T("")},
        code_row(I(1001), 8), code_row(I(1002), 8)},
       kTwoColumnFields, {1}, 2, 0},
      {"本年累计 over 借方/贷方 never becomes the period's turnover", MappingPage::Balance, domain::kStyleTwoColumns,
       {{T("科目编码"), T("科目名称"), T("本年累计"), N, T("本期发生额"), N, T("期初余额"), N, T("期末余额"), N},
        {N, N, T("借方"), T("贷方"), T("借方"), T("贷方"), T("借方"), T("贷方"), T("借方"), T("贷方")},
        code_row(T("1001"), 10)},
       {"科目编号", "科目名称", "不适用", "不适用", "借方发生额", "贷方发生额", "期初余额借方数", "期初余额贷方数",
        "期末余额借方数", "期末余额贷方数"},
       {0, 1}, 2, 0},
      {"a group row above the header row", MappingPage::Balance, domain::kStyleTwoColumns,
       {{N, N, T("期初余额"), N, T("本期发生额"), N, T("期末余额"), N},
        {T("科目编码"), T("科目名称"), T("借方"), T("贷方"), T("借方"), T("贷方"), T("借方"), T("贷方")},
        code_row(T("1001"), 8)},
       kTwoColumnFields, {0, 1}, 2, 0},
      {"direction columns of the second style; 余额方向 before the opening amount", MappingPage::Balance,
       domain::kStyleDirectionColumn,
       {{T("科目编码"), T("科目名称"), T("余额方向"), T("年初余额"), T("借方发生额"), T("贷方发生额"), T("期末方向"),
         T("期末余额")},
        {T("1001"), T("现金"), T("借"), D(1), D(1), D(0), T("借"), D(2)}},
       {"科目编号", "科目名称", "期初方向", "期初余额", "借方发生额", "贷方发生额", "期末方向", "期末余额"}, {0}, 1, 0},
      {"a 方向 column beside no balance is the account's direction (signed style)", MappingPage::Balance,
       domain::kStyleSigned,
       {{T("科目编码"), T("科目名称"), T("方向"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), T("借"), D(1), D(1), D(0), D(2)}},
       {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"}, {0}, 1, 0},
      {"a column of 借/贷 under an unknown header is a direction", MappingPage::Balance, domain::kStyleSigned,
       {{T("科目编码"), T("科目名称"), T("性质"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), T("借"), D(1), D(1), D(0), D(2)},
        {T("2202"), T("应付"), T("贷"), D(1), D(0), D(0), D(1)}},
       {"科目编号", "科目名称", "借贷方向", "期初数", "借方发生额", "贷方发生额", "期末数"}, {0}, 1, 0},
      {"a column of codes under an empty header is the code", MappingPage::Balance, domain::kStyleSigned,
       {{N, T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), D(1), D(1), D(0), D(2)},
        {T("2202"), T("应付"), D(1), D(0), D(0), D(1)}},
       {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数"}, {0}, 1, 0},
      {"凭证号, 摘要 and the amounts; the year from the dates", MappingPage::Journal, "",
       with({{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方金额"), T("贷方金额")}},
            journal_rows),
       {"记账时间", "不适用", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"}, {0}, 1, 0, "", 2023},
      {"a header below a title, a total row at the end", MappingPage::Journal, "",
       with(with({{T("序时账")},
                  {T("凭证日期"), T("凭证字号"), T("说明"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")}},
                 journal_rows),
            {{T("合计")}}),
       {"记账时间", "不适用", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"}, {1}, 2, 1, "", 2023},
      {"of two date columns one is 记账时间, the other 不适用", MappingPage::Journal, "",
       {{T("日期"), T("制单日期"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借"), T("贷")},
        {T("2021-03-01"), T("2021-03-02"), T("1"), T("x"), T("1001"), T("现金"), D(1), D(0)}},
       {"记账时间", "不适用", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"}, {0}, 1, 0, "",
       2021},
      {"a date column found by its cells", MappingPage::Journal, "",
       with({{T("时间"), T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")}}, journal_rows),
       {"记账时间", "不适用", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"}, {0}, 1, 0, "", 2023},
      {"year and month columns, the detail ledger's item columns", MappingPage::AuxDetail, "",
       {{T("年"), T("月"), T("凭证号"), T("摘要"), T("科目"), T("客户编码"), T("客户名称"), T("借"), T("贷")},
        {I(2019), I(3), T("5"), T("x"), T("1122"), T("C1"), T("甲"), D(1), D(0)}},
       {"会计年", "会计月", "凭证编号", "业务说明", "科目编号", "核算项目ID", "核算项目名称", "借方发生额", "贷方发生额"},
       {0}, 1, 0, "", 2019},
      {"the auxiliary page's header found among numbers", MappingPage::AuxBalance, domain::kStyleSigned,
       {{T("辅助余额表")},
        {I(2023), T("科目编码"), T("科目名称"), T("核算项目编码"), T("核算项目名称"), T("年初余额"), T("本期发生额"),
         T("贷方"), T("期末余额")},
        {N, T("1122"), T("应收"), T("C1"), T("甲"), D(1), D(1), D(0), D(2)}},
       {"不适用", "科目编号", "科目名称", "核算项目编号", "核算项目名称", "期初数", "借方发生额", "贷方发生额", "期末数"},
       {1}, 2, 0},
      {"one field for two columns: the second 科目编码 stays 不适用", MappingPage::Balance, domain::kStyleSigned,
       {{T("科目编码"), T("科目名称"), T("科目编码"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), T("1001"), D(1), D(1), D(0), D(2)}},
       {"科目编号", "科目名称", "不适用", "期初数", "借方发生额", "贷方发生额", "期末数"}, {0}, 1, 0},
      {"subtotal labels in the code column, a total row at the bottom", MappingPage::Balance, domain::kStyleSigned,
       {{T("科目编码"), T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), D(1), D(1), D(0), D(2)},
        {T("资产类小计"), N, D(1), D(1), D(0), D(2)},
        {T("2202"), T("应付"), D(1), D(0), D(0), D(1)},
        {T("负债类小计"), N, D(1), D(0), D(0), D(1)},
        {T("合计"), N, D(2), D(1), D(0), D(3)}},
       {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数"}, {0}, 1, 2, "小计"},
      {"opening and year-to-date lines of a detail ledger by their summary", MappingPage::AuxDetail, "",
       {{T("日期"), T("凭证字号"), T("科目编码"), T("科目名称"), T("客商编码"), T("客商名称"), T("摘要"), T("借方"),
         T("贷方")},
        {T("2023-01-01"), N, T("1122"), T("应收"), T("C1"), T("甲"), T("期初余额"), N, N},
        {T("2023-01-05"), T("记-1"), T("1122"), T("应收"), T("C1"), T("甲"), T("结转期初余额差异"), D(1), N},
        {T("2023-12-31"), N, T("1122"), T("应收"), T("C1"), T("甲"), T("本年累计"), D(1), D(0)}},
       {"记账时间", "不适用", "科目编号", "科目名称", "核算项目ID", "核算项目名称", "业务说明", "借方发生额",
        "贷方发生额"},
       {0}, 1, 0, "本年累计", 2023},
      {"the year from a title line when no column holds dates", MappingPage::Balance, domain::kStyleSigned,
       {{T("科目余额表")}, {T("期间：2022年1月至2022年12月")},
        {T("科目编码"), T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
        {T("1001"), T("现金"), D(1), D(1), D(0), D(2)}},
       {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数"}, {2}, 3, 0, "", 2022},
  };
}

// Each sheet is passed as fully read, so the rows at the bottom are judged as well as the header
// and the fields.
TEST(Recognize, FindsHeadersFieldsAndProposals) {
  for (const auto& c : cases()) {
    // Names the sheet in a failure, since the checks below are the same lines for each case.
    SCOPED_TRACE(c.name);
    const auto result = recognize(c.page, c.style, whole(c.rows));
    EXPECT_EQ(fields(result), c.fields);
    EXPECT_EQ(result.header_rows, c.header_rows);
    EXPECT_EQ(result.before_num, c.before);
    EXPECT_EQ(result.after_num, c.after);
    EXPECT_EQ(result.keywords, c.keywords);
    // Words to filter by are of use only with a column to look for them in, so a keyword must come
    // with a column name. Which column it is stays unchecked.
    if (!c.keywords.empty()) {
      EXPECT_TRUE(result.column_name.has_value());
    }
    // A case without a year expects none to be found. The 2023 that stands among the headers of
    // the auxiliary sheet, for example, must not be taken for the year.
    EXPECT_EQ(result.year, c.year);
  }
}

// A field may be given to one column at most. The rule is tried on the same sheets, among them one
// with two columns headed 科目编码.
TEST(Recognize, NeverGivesAFieldTwice) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto chosen = fields(recognize(c.page, c.style, whole(c.rows)));
    // Several columns may be 不适用 at once, so it has to go before the search for duplicates.
    std::erase(chosen, "不适用");
    // The search below compares neighbours only, so equal fields must first be sorted next to each
    // other.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(std::adjacent_find(chosen.begin(), chosen.end()), chosen.end());
  }
}

TEST(Recognize, MarksTiesAndWeakMatchesUnsure) {
  const auto tie = recognize(MappingPage::Balance, domain::kStyleSigned,
                             whole({{T("科目编码"), T("科目名称"), T("科目编码"), T("期初余额"), T("本期借方"),
                                     T("本期贷方"), T("期末余额")},
                                    {T("1001"), T("现金"), T("1001"), D(1), D(1), D(0), D(2)}}));
  // Columns 0 and 2 have the same header and the same cells. The first gets the field, but nothing
  // in the sheet says it is the right one, so both the chosen column and the one passed over are
  // unsure.
  EXPECT_TRUE(tie.columns[0].unsure);
  EXPECT_TRUE(tie.columns[2].unsure);
  EXPECT_FALSE(tie.columns[1].unsure);
  // A header that names its field exactly and has no rival scores at least 0.9.
  EXPECT_GE(tie.columns[1].confidence, 0.9);
  EXPECT_EQ(tie.columns[1].why, "表头“科目名称”");
  EXPECT_EQ(tie.columns[1].label, "必选");
  // The 2 counts the unsure columns, 0 and 2.
  EXPECT_NE(message_texts(tie).find("有2列的对应把握不大"), std::string::npos);

  // A direction known by its cells alone is a weak match.
  const auto content = recognize(MappingPage::Balance, domain::kStyleSigned,
                                 whole({{T("科目编码"), T("科目名称"), T("性质"), T("期初余额"), T("本期借方"),
                                         T("本期贷方"), T("期末余额")},
                                        {T("1001"), T("现金"), T("借"), D(1), D(1), D(0), D(2)}}));
  // The header 性质 says nothing known, so the reason given to the user speaks of the cells and not
  // of the header.
  EXPECT_EQ(content.columns[2].why, "内容为借/贷");
  EXPECT_TRUE(content.columns[2].unsure);
  // An optional field is labelled 有则选, where a required one such as 科目名称 above has 必选.
  EXPECT_EQ(content.columns[2].label, "有则选");
}

// Alternatives a sheet itself rules out leave a column sure: a 方向 before
// the opening balance with another 方向 at the closing one is the opening's,
// and a 期初 column beside a 年初 one is the period's opening.
TEST(Recognize, ColumnsTheSheetSettlesAreSure) {
  // Only one column per sheet is checked. In the first it is column 2, the 方向 before 期初余额. In the
  // second it is column 5, 期初余额, which comes after 年初余额 in column 3.
  const struct {
    const char* what;
    std::vector<Row> rows;
    std::size_t column;
    const char* field;
  } cases[] = {
      {"two columns headed 方向",
       {{T("科目编码"), T("科目名称"), T("方向"), T("期初余额"), T("借方"), T("贷方"), T("方向"), T("期末余额")},
        {T("1001"), T("库存现金"), T("借"), D(5), D(2), D(1), T("借"), D(6)},
        {T("2202"), T("应付账款"), T("贷"), D(3), D(1), D(0), T("贷"), D(2)}},
       2, "期初方向"},
      {"期初余额 beside 年初余额",
       {{T("科目编码"), T("科目名称"), T("年初方向"), T("年初余额"), T("期初方向"), T("期初余额"), T("借方"), T("贷方"),
         T("期末方向"), T("期末余额")},
        {T("1001"), T("库存现金"), T("借"), D(4), T("借"), D(5), D(2), D(1), T("借"), D(6)}},
       5, "期初余额"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = recognize(MappingPage::Balance, domain::kStyleDirectionColumn, whole(c.rows));
    // In this style 年初余额 becomes the opening balance when it stands alone, as one of the cases
    // above shows. Beside a 期初余额 it must give way.
    EXPECT_EQ(result.columns[c.column].field, c.field);
    EXPECT_FALSE(result.columns[c.column].unsure) << result.columns[c.column].why;
  }
}

// A sheet with one opening and one closing amount is read under the style that wants two of each.
// The lone amounts pass as the debit sides, so only the two credit fields are reported as not
// found.
TEST(Recognize, SaysWhichRequiredFieldsWereNotFoundAndBlamesTheStyleOnlyWhenAnotherFits) {
  const std::vector<Row> signed_sheet = {
      {T("科目编码"), T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
      {T("1001"), T("现金"), D(1), D(1), D(0), D(2)}};
  const auto wrong_style = recognize(MappingPage::Balance, domain::kStyleTwoColumns, whole(signed_sheet));
  // The error must come first in the list, ahead of any other message.
  EXPECT_EQ(wrong_style.messages.front().kind, "error");
  EXPECT_EQ(wrong_style.messages.front().text,
            "自动设置表头失败，请确认样式是否正确后，根据具体情况选择对应内容（未找到：期初余额贷方数、期末余额贷方数）"
            "（表头更像“余额以正负反应借贷方向”样式）");

  // The two journal sheets each lack one required column. Their messages must name just that field
  // and leave out the advice about the style, which would send the user looking in the wrong
  // place.
  const auto no_name = recognize(MappingPage::Journal, "",
                                 whole({{T("日期"), T("凭证号"), T("摘要"), T("科目编码"), T("借方"), T("贷方")},
                                        {T("2023-01-05"), T("1"), T("x"), T("1001"), D(1), D(0)}}));
  EXPECT_EQ(no_name.messages.front().text, "自动设置表头失败，请根据具体情况选择对应内容（未找到：科目名称）");

  const auto no_date = recognize(MappingPage::Journal, "",
                                 whole({{T("凭证号"), T("摘要"), T("科目编码"), T("科目名称"), T("借方"), T("贷方")},
                                        {T("1"), T("x"), T("1001"), T("现金"), D(1), D(0)}}));
  EXPECT_EQ(no_date.messages.front().text, "自动设置表头失败，请根据具体情况选择对应内容（未找到：记账时间）");
}

// Each of the three columns still gets an entry, so the result lines up with the sheet even when
// nothing was recognised.
TEST(Recognize, WithoutAHeaderAssignsNothingAndSaysSo) {
  const auto result = recognize(MappingPage::Journal, "",
                                whole({{T("2023-01-01"), T("1"), D(5)}, {T("2023-01-02"), T("2"), D(6)}}));
  EXPECT_EQ(fields(result), (std::vector<std::string>{"不适用", "不适用", "不适用"}));
  EXPECT_TRUE(result.header_rows.empty());
  // No value rather than 0, since 0 would claim that the data starts in the first row.
  EXPECT_EQ(result.before_num, std::nullopt);
  // The 2 is the number of rows looked at, not the bound of 200. The whole text is compared, so a
  // second message would fail here.
  EXPECT_EQ(message_texts(result), "error:未能在前2行中找到表头，请根据具体情况选择对应内容\n");
  // A sheet without rows is no failure to find a header, so it gets no message.
  EXPECT_TRUE(recognize(MappingPage::Journal, "", SheetSample{}).messages.empty());
}

TEST(Recognize, ProposesNoBottomRowsWhileTheSheetIsStillRead) {
  auto sample = whole({{T("科目编码"), T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")},
                       {T("1001"), T("现金"), D(1), D(1), D(0), D(2)},
                       {T("合计"), N, D(1), D(1), D(0), D(2)}});
  // Without a tail the end of the sheet is not known yet. The 合计 row in the head may have more
  // data below it, so no count of bottom rows may be drawn from it.
  sample.tail.reset();
  const auto result = recognize(MappingPage::Balance, domain::kStyleSigned, sample);
  EXPECT_EQ(result.before_num, 1U);
  EXPECT_EQ(result.after_num, std::nullopt);
  // The missing count must not be reported either. Compare the tail that was read but holds no
  // code, which does lead to a message.
  EXPECT_EQ(result.messages.size(), 0U) << message_texts(result);
}

// The header of a sheet with six columns, used by the tests of the bounds. It is complete for the
// signed style, so only the bound decides whether it is found.
const Row kSignedHeader = {T("科目编码"), T("科目名称"), T("期初余额"), T("本期借方"), T("本期贷方"), T("期末余额")};

TEST(Recognize, LooksAtTheFirstTwoHundredRowsOnly) {
  // Rows count from 0, so with a bound of 200 a header in row 199 is the last that can be found,
  // and one in row 200 is just outside.
  for (const std::size_t header_at : {kHeadRows - 1, kHeadRows}) {
    SCOPED_TRACE(header_at);
    // As many filler rows as the wanted position, which puts the header pushed next at exactly
    // that index.
    std::vector<Row> rows(header_at, Row{T("说明文字")});
    rows.push_back(kSignedHeader);
    rows.push_back({T("1001"), T("现金"), D(1), D(1), D(0), D(2)});
    // All rows go into the head, those beyond the bound too, so it is recognition itself that must
    // stop looking.
    const auto result = recognize(MappingPage::Balance, domain::kStyleSigned, whole(rows));
    if (header_at < kHeadRows) {
      EXPECT_EQ(result.header_rows, std::vector<std::size_t>{header_at});
    } else {
      EXPECT_TRUE(result.header_rows.empty());
      EXPECT_EQ(result.messages.front().text, "未能在前200行中找到表头，请根据具体情况选择对应内容");
    }
  }
}

TEST(Recognize, LooksAtTheFirst256ColumnsOnly) {
  Row header(300, T("备注"));
  // Overwrites the first six of the 300 filler headers, so the true fields lie well inside the
  // bound.
  std::copy(kSignedHeader.begin(), kSignedHeader.end(), header.begin());
  header[kMaxColumns] = T("科目名称");  // beyond the bound: not a second 科目名称 candidate
  Row data(300, N);
  data[0] = T("1001");
  const auto result = recognize(MappingPage::Balance, domain::kStyleSigned, whole({header, data}));
  // Columns beyond the bound still get an entry, so the indexes used below exist and match the
  // sheet.
  ASSERT_EQ(result.columns.size(), 300U);
  EXPECT_EQ(result.columns[1].field, "科目名称");
  // Had the 科目名称 in column 256 been looked at, the two columns would tie and this one would be
  // unsure.
  EXPECT_FALSE(result.columns[1].unsure);
  EXPECT_EQ(result.columns[kMaxColumns].field, "不适用");
  EXPECT_EQ(result.columns[kMaxColumns].why, "超出识别范围的列");
  // Column 255 is the last one looked at. Its reason speaks of its header, whereas that of column
  // 256 speaks of the bound.
  EXPECT_EQ(result.columns[kMaxColumns - 1].why, "表头“备注”不对应本页字段");
  EXPECT_NE(message_texts(result).find("info:表格共300列，只识别了前256列，其余各列设为“不适用”"), std::string::npos);
}

TEST(Recognize, FindsTheLastCodeRowInTheLastThousandRows) {
  // With 1000 tail rows, 999 rows below the code put it in the first row of the tail, the farthest
  // place it can still be found. With 1000 below it, it lies outside.
  for (const std::size_t trailing : {kTailRows - 1, kTailRows}) {
    SCOPED_TRACE(trailing);
    // The code 1001 in the head must not stand in for a code in the tail, or the second round
    // would give a count.
    SheetSample sample = whole({kSignedHeader, {T("1001"), T("现金"), D(1), D(1), D(0), D(2)}});
    const std::size_t total = 5000;
    std::vector<Row> tail(kTailRows, Row(6, T("备注")));
    // The last code row sits `trailing` rows above the sheet's end.
    if (trailing < kTailRows) tail[kTailRows - 1 - trailing][0] = T("6602");
    // Of 5000 rows the tail holds the last 1000, so its first row is row 4000 of the sheet.
    sample.tail = SheetTail{total - kTailRows, tail};
    const auto result = recognize(MappingPage::Balance, domain::kStyleSigned, sample);
    if (trailing < kTailRows) {
      EXPECT_EQ(result.after_num, trailing);
    } else {
      // No count is made up when the tail holds no code. The user is asked to set it by hand.
      EXPECT_EQ(result.after_num, std::nullopt);
      EXPECT_NE(message_texts(result).find("表格末尾1000行内没有科目编号，请手动设置剔除后多少行"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tabrivo::recognition
