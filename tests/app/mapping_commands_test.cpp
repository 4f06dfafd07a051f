// check_mapping and confirm_mapping on sheets held in the sheet cache: the
// checks' replies, the refusals, and a confirmed table equal to the one the
// batch conversion's path (read grid, derived cells, cleaning command) stores.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/commands/commands.h"
#include "common/json_document.h"
#include "data_home.h"
#include "mapping/column_mapping.h"
#include "mapping/page_mapping.h"
#include "mapping/sheet_steps.h"
#include "recording_sink.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"
#include "temp_folder.h"
#include "xlsx_builder.h"

namespace tabrivo::app {
namespace {

using tabrivo::testing::call;
using tabrivo::testing::RecordingSink;

// In this style the sign of a balance shows its side, so a sheet may lack a direction column as
// long as the first-digit table is switched on.
constexpr std::string_view kSigned = "余额以正负反应借贷方向";

// The rows keep opening + debit - credit = closing with signs: 100 + 10 - 5 = 105 and -200 + 0 -
// 50 = -250. Code 1001 stands in rows 2 and 4, which is what the question about repeated codes
// depends on, and 备注 is a column no field fits.
constexpr std::string_view kBalanceCsv =
    "科目编号,科目名称,期初数,借方,贷方,期末数,备注\n"
    "1001,现金,100,10,5,105,\n"
    "2202,应付账款,-200,0,50,-250,暂估\n"
    "1001,现金（重复）,1,1,1,1,\n";

// Two vouchers of two lines each, where the unused amount side is left empty. Most headers differ
// from the field titles, so the mapping has to connect them.
constexpr std::string_view kJournalCsv =
    "日期,凭证号,摘要,科目编号,科目名称,借方,贷方\n"
    "2023-01-05,记-1,收款,1001,现金,100,\n"
    "2023-01-05,记-1,收款,1122,应收账款,,100\n"
    "2023-02-11,记-2,付款,2202,应付账款,30,\n"
    "2023-02-11,记-2,付款,1001,现金,,30\n";

// Builds the page's column list. The dataKey is the position in the sheet, so `titles` needs one
// entry for each column, in sheet order.
Json columns_titled(const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t index = 0; index < titles.size(); ++index) {
    // Only 不适用 gets the label 其他. An empty title, which stands for a column left unchosen, is
    // still labelled 必选.
    const bool none = titles[index] == "不适用";
    columns.push_back({{"dataKey", index}, {"title", titles[index]}, {"label", none ? "其他" : "必选"}});
  }
  return columns;
}

// One title for each column of kBalanceCsv; the remarks column at index 6 is mapped to nothing.
// Several cases replace that entry to provoke an error.
const std::vector<std::string> kBalanceTitles = {"科目编号",   "科目名称",   "期初数", "借方发生额",
                                                 "贷方发生额", "期末数", "不适用"};
const std::vector<std::string> kJournalTitles = {"记账时间", "凭证编号", "业务说明", "科目编号",
                                                 "科目名称", "借方发生额", "贷方发生额"};

// Every cell of a stored table as text, column by column.
std::vector<std::string> dump(const table::Table& table) {
  // A column gives its name in brackets, then one entry for each row, so row r of a column stands
  // r + 1 places after its name. The direction and auxiliary tests below count on this layout.
  std::vector<std::string> cells;
  for (const auto& column : table.columns()) {
    cells.push_back("[" + column.name() + "]");
    for (std::size_t row = 0; row < table.row_count(); ++row) {
      // Asked before the type, so that a missing cell is kept apart from an empty text or a zero.
      if (column.is_missing(row)) {
        cells.emplace_back("∅");
      } else if (column.type() == table::ColumnType::Text) {
        cells.emplace_back(column.text_at(row));
      } else if (column.type() == table::ColumnType::Float64) {
        // Written with six decimals, so a number held as a float (3.000000) differs from the same
        // number held as an integer (3). A difference beyond the sixth decimal does not show.
        cells.push_back(std::to_string(column.float_at(row)));
      } else {
        cells.push_back(std::to_string(column.int_at(row)));
      }
    }
  }
  return cells;
}

// Opens sheets and calls the mapping commands as the page would. data_home_ stands first, so the
// separate data folder is in place before the table exists and goes away after it. As in any
// fixture here, tasks_ and store_ must precede table_.
class MappingCommands : public ::testing::Test {
 protected:
  MappingCommands() { register_all_commands(table_); }

  // Tests pass the file's stem as the sheet name of a CSV file. The temporary stream is closed at
  // the end of its statement, so the text is fully written before the path is returned.
  std::string write(const std::string& stem, std::string_view text) {
    const auto path = folder_.path() / (stem + ".csv");
    std::ofstream(path) << text;
    return path.string();
  }

  // Uses a sink of its own, so that the event of opening does not mix with those a test counts in
  // sink_. The handle is taken from the first event's payload; if opening failed, at() throws and
  // the test fails there.
  std::string open(const std::string& path, const std::string& sheet, const std::string& type) {
    RecordingSink sink;
    call(table_, sink, "open_sheet", Json{{"path", path}, {"sheet", sheet}, {"sheetType", type}}.dump());
    EXPECT_FALSE(sink.events().empty());
    return Json::parse(sink.events().at(0).payload_json).at("handle");
  }

  // The arguments shared by check_mapping, confirm_mapping and preview_directions. The sheet is
  // named by its handle. The first-digit table sends codes beginning with 1 to 借 and with 2 to 贷,
  // so 1001 is a debit account and 2202 a credit account. There is no requestId, so events carry
  // the bare payload.
  Json page_call(const std::string& handle, const std::string& type, const std::vector<std::string>& titles,
                 Json clearing, bool checkbox, const std::string& path) {
    return Json{{"handle", handle},
                {"sheetType", type},
                {"balanceStyle", std::string(kSigned)},
                {"filePath", path},
                {"columns", columns_titled(titles)},
                {"clearing", std::move(clearing)},
                {"borrowing", Json::array({Json{{"first_num", "1"}, {"borrowing", "借"}},
                                           Json{{"first_num", "2"}, {"borrowing", "贷"}}})},
                {"checkbox", checkbox}};
  }

  // before_num counts the rows cut off at the top, the header included: 1 removes a header in the
  // first row, 2 a title line and the header below it.
  static Json clearing(int before_num) {
    return Json{{"year", 2023}, {"account_num", "1000"}, {"account_name", "客商辅助"}, {"before_num", before_num},
                {"after_num", 0}, {"column_name", ""}, {"keywords", ""}};
  }

  // Confirmations remember their layouts in the data folder.
  testing_support::ScopedDataHome data_home_;
  testing::TempFolder folder_;
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  RecordingSink sink_;
};

TEST_F(MappingCommands, CheckRepliesWithMessagesOrWhetherToAskAboutRepeatedCodes) {
  const auto path = write("余额表", kBalanceCsv);
  const auto handle = open(path, "余额表", "科目余额表");
  // Takes the titles by value and replaces one, so the shared list stays unchanged for the next
  // case.
  auto without = [](std::vector<std::string> titles, std::size_t index, std::string title) {
    titles[index] = std::move(title);
    return titles;
  };
  struct Case {
    std::string name;
    std::vector<std::string> titles;
    int before_num;
    std::string reply;
    bool checkbox = true;
  };
  // The numbers in "red" count columns from 0: with 科目名称 at index 1 and again at index 6 they are
  // [1,6]. In the last case three rows are cut off, the header, the first 1001 and 2202, so a
  // single 1001 remains and there is nothing to ask.
  const Case kCases[] = {
      {"passes, code 1001 repeated", kBalanceTitles, 1, R"({"ok":true,"askRepeatedCodes":true})"},
      {"no direction column and the first-digit table off", kBalanceTitles, 1,
       R"({"ok":false,"messages":["科目余额表中无借贷方向，请自定义科目借贷方向，并勾选"],"red":[],"highlightCheckbox":true})",
       false},
      {"a direction column needs no table", without(kBalanceTitles, 6, "借贷方向"), 1,
       R"({"ok":true,"askRepeatedCodes":true})", false},
      {"a column without field", without(kBalanceTitles, 5, ""), 1,
       R"({"ok":false,"messages":["请将表格表头选择完整，不能为空"],"red":[]})"},
      {"required field missing", without(kBalanceTitles, 5, "不适用"), 1,
       R"({"ok":false,"messages":["表头必须包含：期末数"],"red":[]})"},
      {"field twice", without(kBalanceTitles, 6, "科目名称"), 1,
       R"({"ok":false,"messages":["存在除‘不适用’之外的多个相同表头, 请重新选择"],"red":[1,6]})"},
      {"a field the page does not offer", without(kBalanceTitles, 6, "凭证编号"), 1,
       R"({"ok":false,"messages":["表头存在非选择内容！"],"red":[6]})"},
      {"the first 1001 among the rows removed at the top", kBalanceTitles, 3,
       R"({"ok":true,"askRepeatedCodes":false})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto reply = call(table_, sink_, "check_mapping", page_call(handle, "科目余额表", c.titles, clearing(c.before_num), c.checkbox, path).dump());
    // A mapping with mistakes is still an accepted call; the mistakes are in the reply.
    ASSERT_TRUE(reply.accepted) << reply.text;
    // Both sides are parsed, so spacing and the order of members do not matter.
    EXPECT_EQ(Json::parse(reply.text), Json::parse(c.reply));
  }
}

// A journal of typed cells whose used range starts at C3: a date cell (in
// the workbook's date system), whole, fractional, negative and huge numbers,
// a boolean, an error and a short row.
std::vector<std::uint8_t> typed_journal(bool date1904) {
  // The lambda is called on the spot to build the header cells. Column 0 becomes C3 and column 6
  // becomes I3, so the used range starts neither at the first row nor at the first column.
  const std::string header = R"(<row r="3">)" + [] {
    std::string cells;
    for (std::size_t column = 0; column < kJournalTitles.size(); ++column) {
      cells += fmt::format(R"(<c r="{}3" t="inlineStr"><is><t>{}</t></is></c>)", static_cast<char>('C' + column),
                           kJournalTitles[column]);
    }
    return cells;
  }() + "</row>";
  const std::string rows =
      header +
      R"(<row r="4"><c r="C4" s="1"><v>45000</v></c><c r="D4"><v>12345678901234567890</v></c>)"
      R"(<c r="E4" t="b"><v>1</v></c><c r="F4"><v>1001</v></c><c r="G4" t="inlineStr"><is><t>现金</t></is></c>)"
      R"(<c r="H4"><v>100.25</v></c><c r="I4"><v>-0.5</v></c></row>)"
      R"(<row r="5"><c r="C5" s="1"><v>45031.5</v></c><c r="D5" t="inlineStr"><is><t>记-2</t></is></c>)"
      R"(<c r="E5" t="e"><v>#N/A</v></c><c r="F5" t="inlineStr"><is><t>2202</t></is></c><c r="H5"><v>3</v></c></row>)"
      R"(<row r="6"><c r="C6" s="1"><v>45060</v></c><c r="F6"><v>1122.5</v></c><c r="I6"><v>1e300</v></c></row>)";
  // Two cell formats: index 0 is the plain one, and index 1 uses the built-in number format 14, a
  // date. That is the index the cells in column C refer to.
  auto builder = testing::XlsxBuilder().sheet("source", rows).styles("", R"(<xf numFmtId="0"/><xf numFmtId="14"/>)");
  // The cells are the same in both variants; only the workbook's date system changes how they are
  // read.
  if (date1904) builder.date1904();
  return builder.build();
}

TEST_F(MappingCommands, ConfirmStoresWhatTheConversionPathStoresAndLetsTheHandleGo) {
  // Written in binary mode, since a line-end conversion would damage the package on platforms that
  // do one.
  const auto workbook = [this](const std::string& stem, const std::vector<std::uint8_t>& bytes) {
    const auto path = (folder_.path() / (stem + ".xlsx")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  struct Case {
    std::string name;
    std::string type;
    std::string path;
    std::string sheet;
    std::vector<std::string> titles;
    std::string done_event;
  };
  // Each path gets its own file name, so the three journals are stored under different keys in
  // store_. For the CSV cases the sheet is the file's stem; the built workbooks name theirs
  // "source".
  const Case kCases[] = {
      {"balance", "科目余额表", write("balance", kBalanceCsv), "balance", kBalanceTitles, "cleaned_balance"},
      {"journal", "序时账", write("journal", kJournalCsv), "journal", kJournalTitles, "cleaned_chronological"},
      {"typed cells", "序时账", workbook("typed", typed_journal(false)), "source", kJournalTitles, "cleaned_chronological"},
      {"typed cells, 1904 dates", "序时账", workbook("typed1904", typed_journal(true)), "source", kJournalTitles,
       "cleaned_chronological"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto& path = c.path;
    const Json arguments = page_call(open(path, c.sheet, c.type), c.type, c.titles, clearing(1), true, path);

    RecordingSink confirmed;
    ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", arguments.dump()).accepted);
    ASSERT_EQ(confirmed.events().size(), 1U);
    EXPECT_EQ(confirmed.events()[0].name, c.done_event) << confirmed.events()[0].payload_json;
    // A successful confirmation closes the sheet, so each case starts again with none open.
    EXPECT_EQ(table_.sheets().open_count(), 0U);
    // The store holds the balance in a single place, while journals are looked up by path and
    // sheet.
    const auto from_page = c.type == "科目余额表" ? store_.balance() : store_.journal({path, c.sheet});
    ASSERT_TRUE(from_page.has_value());
    // Without this, two empty tables would count as equal and the comparison below would prove
    // nothing.
    EXPECT_GT(from_page->row_count(), 0U);

    // The batch conversion's way: read_excel_file's grid, the same mapping,
    // the cleaning command.
    store::ConversionStore batch_store;
    // A second table with its own store, so that neither route can overwrite or supply the other's
    // result. The task runtime is shared.
    CommandTable batch_table(tasks_, batch_store);
    register_all_commands(batch_table);
    RecordingSink read;
    call(batch_table, read, "read_excel_file", Json{{"path", path}, {"sheet", c.sheet}, {"sheetType", c.type}}.dump());
    // grid is taken from this document's root, so the document is kept in a variable for as long
    // as the grid is used.
    const auto grid_document = common::JsonDocument::parse(read.events().at(0).payload_json);
    const auto grid = grid_document->root().get_array().value();
    const auto page = *mapping::page_for_sheet_type(c.type);
    // Built from the very columns, clearing and borrowing the page sent, so a difference between
    // the tables can only come from the route.
    const auto applied = mapping::apply_mapping(
        mapping::mapping_of_page(arguments["columns"], arguments["clearing"], arguments["borrowing"], true), common::JsonGridRows(grid));
    RecordingSink cleaned;
    // The command is chosen by the page of the sheet type, which lets one loop body serve balance
    // and journal alike.
    call(batch_table, cleaned, std::string(mapping::cleaning_command(page)),
         mapping::cleaning_arguments(applied, page, grid, kSigned, path, c.sheet));
    const auto from_batch = c.type == "科目余额表" ? batch_store.balance() : batch_store.journal({path, c.sheet});
    ASSERT_TRUE(from_batch.has_value()) << cleaned.events().at(0).payload_json;
    EXPECT_EQ(dump(*from_page), dump(*from_batch));
  }
}

// A sheet whose used range starts at row 3: the row accounting names the
// rows as the spreadsheet shows them, the same through confirm_mapping as
// through the batch conversion's read and cleaning (which passes firstRow).
TEST_F(MappingCommands, RowsAreNamedAsTheSheetShowsThemWhereverItsRangeStarts) {
  // The text is escaped because it is placed inside XML.
  const auto cell = [](std::string_view reference, std::string_view text) {
    return fmt::format(R"(<c r="{}" t="inlineStr"><is><t>{}</t></is></c>)", reference, testing::xml_escape(text));
  };
  std::string rows;
  // These become sheet rows 3 to 6: the header, a cash line, a line without an account code, which
  // the cleaning removes, and a receivable line.
  const std::vector<std::vector<std::string>> lines = {
      kJournalTitles,
      {"2023-01-05", "记-1", "收款", "1001", "现金", "100", ""},
      {"2023-01-05", "记-1", "收款", "", "（无科目）", "1", "1"},
      {"2023-01-05", "记-1", "收款", "1122", "应收账款", "", "100"},
  };
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::size_t row = line + 3;
    rows += fmt::format(R"(<row r="{}">)", row);
    for (std::size_t column = 0; column < lines[line].size(); ++column) {
      // Empty cells are left out altogether, as in the credit cell of row 4, so the reader has to
      // place the others by their references. The columns start at B.
      if (!lines[line][column].empty()) {
        rows += cell(fmt::format("{}{}", static_cast<char>('B' + column), row), lines[line][column]);
      }
    }
    rows += "</row>";
  }
  const auto bytes = testing::XlsxBuilder().sheet("序时账", rows).build();
  const auto path = (folder_.path() / "序时账.xlsx").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));

  const Json arguments = page_call(open(path, "序时账", "序时账"), "序时账", kJournalTitles, clearing(1), true, path);
  RecordingSink confirmed;
  call(table_, confirmed, "confirm_mapping", arguments.dump());
  ASSERT_EQ(store_.row_accounts().size(), 1U) << confirmed.events().at(0).payload_json;
  const auto from_page = store_.row_accounts().front();

  store::ConversionStore batch_store;
  CommandTable batch_table(tasks_, batch_store);
  register_all_commands(batch_table);
  RecordingSink read;
  // withFirstRow adds an event before the grid, so the grid is the second event here and not the
  // first as in the other tests.
  call(batch_table, read, "read_excel_file",
       Json{{"path", path}, {"sheet", "序时账"}, {"sheetType", "序时账"}, {"withFirstRow", true}}.dump());
  ASSERT_EQ(read.events().size(), 2U);
  EXPECT_EQ(read.events()[0].name, "sheet_first_row");
  const auto first_row = Json::parse(read.events()[0].payload_json).at("firstRow").get<int>();
  EXPECT_EQ(first_row, 3);
  const auto grid_document = common::JsonDocument::parse(read.events()[1].payload_json);
  const auto grid = grid_document->root().get_array().value();
  const auto applied = mapping::apply_mapping(
      mapping::mapping_of_page(arguments["columns"], arguments["clearing"], arguments["borrowing"], true), common::JsonGridRows(grid));
  Json cleaning = Json::parse(
      mapping::cleaning_arguments(applied, mapping::MappingPage::Journal, grid, kSigned, path, "序时账"));
  // Added by hand after the arguments are built. It lets the cleaning count from row 3, so that
  // grid row 1 is reported as sheet row 4.
  cleaning["firstRow"] = first_row;
  RecordingSink cleaned;
  call(batch_table, cleaned, "cleaning_chronological", cleaning.dump());
  ASSERT_EQ(batch_store.row_accounts().size(), 1U);
  const auto from_batch = batch_store.row_accounts().front();

  for (const auto* account : {&from_page, &from_batch}) {
    SCOPED_TRACE(account == &from_page ? "confirm_mapping" : "read and clean");
    // The kept lines are sheet rows 4 and 6. The first removal is the header in row 3, cut off by
    // before_num 1, and the second is row 5 with its empty account code.
    EXPECT_EQ(account->source_rows, (std::vector<std::uint32_t>{4, 6}));
    ASSERT_EQ(account->removed.size(), 2U);
    EXPECT_EQ(account->removed[0].first_rows, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(account->removed[1].first_rows, (std::vector<std::uint32_t>{5}));
  }
  // The page's mapping goes with its table into the run record.
  EXPECT_EQ(Json::parse(from_page.mapping), mapping::mapping_of_page(arguments["columns"], arguments["clearing"],
                                                                       arguments["borrowing"], true));
}

TEST_F(MappingCommands, ARefusedConfirmationSendsTheErrorEventAndKeepsTheSheet) {
  const auto path = write("余额表", kBalanceCsv);
  const auto handle = open(path, "余额表", "科目余额表");
  struct Case {
    std::string name;
    std::vector<std::string> titles;
    bool checkbox;
    std::string message;
  };
  // The confirmation's message counts columns from 1 and names them (第2列, 第7列), whereas
  // check_mapping marks the same two columns as 1 and 6, counting from 0.
  const Case kCases[] = {
      {"no direction and the table unused", kBalanceTitles, false,
       "科目余额表中无借贷方向，请自定义科目借贷方向，并勾选"},
      {"a field twice", {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数", "科目名称"}, true,
       "存在除‘不适用’之外的多个相同表头, 请重新选择（第2列“科目名称”、第7列“科目名称”）"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    // The call goes through and the refusal arrives as the error event. The sheet stays open, so
    // the next case can use the same handle, just as a user can correct the mapping and try again.
    call(table_, sink, "confirm_mapping", page_call(handle, "科目余额表", c.titles, clearing(1), c.checkbox, path).dump());
    ASSERT_EQ(sink.events().size(), 1U);
    EXPECT_EQ(sink.events()[0].name, "balance_error");
    EXPECT_EQ(Json::parse(sink.events()[0].payload_json), c.message);
    EXPECT_EQ(table_.sheets().open_count(), 1U);
    EXPECT_FALSE(store_.balance().has_value());
  }
  // A refused confirmation is not remembered.
  const auto remembered =
      call(table_, sink_, "get_remembered_mapping",
           Json{{"handle", handle}, {"sheetType", "科目余额表"}, {"balanceStyle", kSigned}}.dump());
  EXPECT_EQ(remembered.text, "null");
}

// Confirming remembers the mapping under the sheet's layout; another export
// of that layout, under another name in another folder and with other title
// lines, is offered it, with its own data start and without the year.
TEST_F(MappingCommands, AConfirmedMappingIsOfferedToTheNextExportOfItsLayout) {
  // A title line stands above the header, so clearing(2) below cuts off both.
  const auto january = write("一月序时账", "甲公司序时账\n" + std::string(kJournalCsv));
  ASSERT_TRUE(call(table_, sink_, "confirm_mapping",
                   page_call(open(january, "一月序时账", "序时账"), "序时账", kJournalTitles, clearing(2), true, january)
                       .dump())
                  .accepted);
  ASSERT_EQ(sink_.events().at(0).name, "cleaned_chronological");

  std::filesystem::create_directory(folder_.path() / "二月");
  const auto february = (folder_.path() / "二月" / "export.csv").string();
  // Two title lines here, with other wording, so this file's data starts one row later than
  // january's.
  std::ofstream(february) << "乙公司序时账\n2023年2月\n" << kJournalCsv;
  // One header differs, 凭证摘要 instead of 摘要, and that is enough to make it another layout.
  const auto other_header = write("other", "日期,凭证号,凭证摘要,科目编号,科目名称,借方,贷方\n");
  struct Case {
    std::string name;
    std::string path;
    std::string sheet_type;
    Json reply;
  };
  // Three rows are cut off because february has two title lines and a header; offering january's 2
  // would leave the header among the data. The page_call with empty arguments is there just for
  // its first-digit table.
  Json expected = mapping::mapping_of_page(columns_titled(kJournalTitles), clearing(3),
                                           page_call("", "", {}, {}, true, "")["borrowing"], true);
  expected.erase("year");
  // A null Json stands for "nothing remembered". The last case opens the same file under another
  // sheet type, so the type takes part in the lookup as well as the headers.
  const Case kCases[] = {
      {"the same layout elsewhere", february, "序时账", expected},
      {"another header text", other_header, "序时账", Json()},
      {"another sheet type", february, "辅助明细账", Json()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto handle = open(c.path, std::filesystem::path(c.path).stem().string(), c.sheet_type);
    const auto reply = call(table_, sink_, "get_remembered_mapping",
                            Json{{"handle", handle}, {"sheetType", c.sheet_type}, {"balanceStyle", kSigned}}.dump());
    ASSERT_TRUE(reply.accepted) << reply.text;
    EXPECT_EQ(Json::parse(reply.text), c.reply);
  }
}

// The page's preview lists what the confirmation derives and the cleaning
// keeps: the same preset and overrides, and the contra accounts by name,
// give the same 借贷方向 in the stored balance.
TEST_F(MappingCommands, DirectionPreviewShowsWhatTheConfirmationDerives) {
  // Six rows, of which four are accounts: the total row 合计 is not counted, and neither is the
  // second 5001, whose code has already been seen.
  const auto path = write("余额表", "科目编号,科目名称,期初数,借方,贷方,期末数,备注\n"
                                    "5001,主营业务收入,0,0,50,50,\n"
                                    "5401,主营业务成本,0,30,0,30,\n"
                                    "2202,应付账款,-200,0,50,-250,\n"
                                    "22210101,进项税额,0,10,0,10,\n"
                                    "合计,,0,0,0,0,\n"
                                    "5001,主营业务收入（重复）,0,0,0,0,\n");
  const auto handle = open(path, "余额表", "科目余额表");
  auto arguments = page_call(handle, "科目余额表", kBalanceTitles, clearing(1), true, path);
  arguments["direction_preset"] = "smallEnterprise";
  // Opposes the first-digit table, which would give 贷 for a code beginning with 2, so the result
  // shows which of the two wins.
  arguments["direction_overrides"] = Json::parse(R"([{"prefix":"2202","direction":"借"}])");

  const auto preview = call(table_, sink_, "preview_directions", arguments.dump());
  ASSERT_TRUE(preview.accepted) << preview.text;
  // Listed in the order of the sheet, each with the source that decided it. 2202 follows its
  // prefix override. 22210101 also begins with 2, yet its name 进项税额 makes it 借. The first-digit
  // table has no entry for 5, so the preset decides 5001 and 5401.
  EXPECT_EQ(Json::parse(preview.text), Json::parse(R"({"total":4,"fromColumn":false,"accounts":[
      {"code":"5001","name":"主营业务收入","direction":"贷","source":"preset"},
      {"code":"5401","name":"主营业务成本","direction":"借","source":"preset"},
      {"code":"2202","name":"应付账款","direction":"借","source":"prefix"},
      {"code":"22210101","name":"进项税额","direction":"借","source":"name"}]})"));

  // A mapping the sheet refuses is said in the reply, not as a failed call.
  auto bad_keywords = arguments;
  bad_keywords["clearing"]["column_name"] = "科目名称";
  // The parenthesis is never closed, so the keyword cannot be read as a pattern.
  bad_keywords["clearing"]["keywords"] = "(小计";
  const auto refused = call(table_, sink_, "preview_directions", bad_keywords.dump());
  ASSERT_TRUE(refused.accepted) << refused.text;
  EXPECT_TRUE(Json::parse(refused.text).contains("error")) << refused.text;

  // Direction members that do not read are refused with their place named.
  auto wrong = arguments;
  wrong["direction_overrides"] = Json::parse(R"([{"prefix":"2202","direction":"credit"}])");
  const auto wrong_reply = call(table_, sink_, "preview_directions", wrong.dump());
  EXPECT_FALSE(wrong_reply.accepted);
  // Unlike the unreadable keyword, an unreadable direction rejects the call itself, and the text
  // names the list position and the member.
  EXPECT_NE(wrong_reply.text.find("direction_overrides[0].direction"), std::string::npos) << wrong_reply.text;

  RecordingSink confirmed;
  // The original arguments are used, as the two faulty variants were copies. The previews have
  // left the sheet open, so the same handle still works.
  ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", arguments.dump()).accepted);
  ASSERT_EQ(confirmed.events().size(), 1U);
  ASSERT_EQ(confirmed.events()[0].name, "cleaned_balance") << confirmed.events()[0].payload_json;
  // Stored in code order.
  const auto cells = dump(*store_.balance());
  const auto code = std::find(cells.begin(), cells.end(), "[科目编号]");
  const auto direction = std::find(cells.begin(), cells.end(), "[借贷方向]");
  // Both names must be found before the ranges below step past them.
  ASSERT_NE(code, cells.end());
  ASSERT_NE(direction, cells.end());
  // The codes are ordered as text: 22210101 comes before 5001, although it is the larger number.
  EXPECT_EQ(std::vector<std::string>(code + 1, code + 5),
            (std::vector<std::string>{"2202", "22210101", "5001", "5401"}));
  // In the same row order as the codes: 借 from the override, 借 from the name, then 贷 and 借 from
  // the preset, as the preview announced.
  EXPECT_EQ(std::vector<std::string>(direction + 1, direction + 5), (std::vector<std::string>{"借", "借", "贷", "借"}));
  // The run record keeps them with the mapping.
  const Json recorded = Json::parse(store_.row_accounts().front().mapping);
  EXPECT_EQ(recorded.at("direction_preset"), "smallEnterprise");
  EXPECT_EQ(recorded.at("direction_overrides").size(), 1U);
}

TEST_F(MappingCommands, AClosedHandleOrUnknownSheetTypeIsRejected) {
  const auto path = write("余额表", kBalanceCsv);
  const auto handle = open(path, "余额表", "科目余额表");
  call(table_, sink_, "release_sheet", Json{{"handle", handle}}.dump());
  const auto remembered = call(table_, sink_, "get_remembered_mapping",
                               Json{{"handle", handle}, {"sheetType", "科目余额表"}, {"balanceStyle", kSigned}}.dump());
  EXPECT_FALSE(remembered.accepted);
  EXPECT_EQ(remembered.text, "表格已关闭，请重新打开该文件。");
  // With a closed handle confirm_mapping rejects the call at once. With an open sheet and a faulty
  // mapping it accepts the call and sends an error event.
  for (const std::string command : {"check_mapping", "confirm_mapping"}) {
    SCOPED_TRACE(command);
    const auto closed = call(table_, sink_, command, page_call(handle, "科目余额表", kBalanceTitles, clearing(1), true, path).dump());
    EXPECT_FALSE(closed.accepted);
    EXPECT_EQ(closed.text, "表格已关闭，请重新打开该文件。");
    // Only the rejection is checked, not its text, since the handle is closed here as well.
    const auto unknown = call(table_, sink_, command, page_call(handle, "别的表", kBalanceTitles, clearing(1), true, path).dump());
    EXPECT_FALSE(unknown.accepted);
  }
  // Neither releasing the sheet nor the rejected calls sent an event, so no page would be left
  // waiting for a second answer.
  EXPECT_TRUE(sink_.events().empty());
}

// A journal as systems write it that need steps: the voucher's date and
// number on its first line only, one amount column with a 方向 column, and
// a total row at the end.
constexpr std::string_view kDirectionJournalCsv =
    "日期,凭证号,摘要,科目编号,科目名称,方向,金额\n"
    "2023-01-05,记-1,收款,1001,现金,借,100\n"
    ",,收款,1122,应收账款,贷,100\n"
    "2023-02-11,记-2,付款,2202,应付账款,借,30\n"
    ",,付款,1001,现金,贷,30\n"
    ",,合计,,,,260\n";

// 方向 and 金额 are mapped to nothing: the split step reads them by position, 5 and 6, and supplies
// the debit and credit fields in their place.
const std::vector<std::string> kDirectionTitles = {"记账时间", "凭证编号", "业务说明", "科目编号",
                                                   "科目名称", "不适用",   "不适用"};

// Columns count from 0. The total row has no direction, so it has to be dropped before
// splitByDirection meets it. Traced for the second line: fillDown gives it 2023-01-05 and 记-1 from
// the line above, then 贷 with 100 becomes debit 0 and credit 100.
Json direction_steps() {
  return Json::parse(R"([
    {"op": "dropRows", "column": 2, "pattern": "合计"},
    {"op": "fillDown", "columns": [0, 1]},
    {"op": "splitByDirection", "amount": 6, "direction": 5, "into": ["借方发生额", "贷方发生额"]}
  ])");
}

// Adds the direction journal and its steps to the sheet helpers of the base fixture.
class StepCommands : public MappingCommands {
 protected:
  // The page's usual arguments with a steps member added. It always uses kDirectionTitles, so it
  // fits sheets with the columns of kDirectionJournalCsv.
  Json steps_call(const std::string& handle, const std::string& path, Json steps) {
    auto arguments = page_call(handle, "序时账", kDirectionTitles, clearing(1), true, path);
    arguments["steps"] = std::move(steps);
    return arguments;
  }
};

TEST_F(StepCommands, CheckAppliesTheStepsAndNamesAWrongStepAsThePanelNumbersIt) {
  const auto path = write("序时账", kDirectionJournalCsv);
  const auto handle = open(path, "序时账", "序时账");
  // Builds a fresh list each time and replaces one step, so a case differs from the working list
  // in that step alone.
  auto with_step = [](std::size_t index, Json step) {
    auto steps = direction_steps();
    steps[index] = std::move(step);
    return steps;
  };
  struct Case {
    std::string name;
    Json steps;
    std::string reply;
  };
  // Messages number the steps from 1 and the columns from 0. In the last case the two 付款 lines are
  // dropped and the total row stays; it is still called row 6, its place in the sheet, not its
  // place among the remaining rows. Code 1001 occurs twice in the journal, yet the first case does
  // not ask about it.
  const Case kCases[] = {
      {"the steps make the debit and credit columns", direction_steps(), R"({"ok":true,"askRepeatedCodes":false})"},
      {"without them the amounts are missing", Json::array(),
       R"({"ok":false,"messages":["表头必须包含：借方发生额、贷方发生额"],"red":[]})"},
      {"a column beyond the sheet", with_step(1, Json::parse(R"({"op":"fillDown","columns":[0,9]})")),
       R"({"ok":false,"messages":["数据整理第 2 步“向下填充”的“columns[1]”第 9 列不存在（表格只有 7 列，列号从 0 开始）"],"red":[]})"},
      {"a field of another sheet type", with_step(2, Json::parse(R"({"op":"constant","value":"x","into":["期初数"]})")),
       R"({"ok":false,"messages":["数据整理第 3 步“固定值”的“into”中的“期初数”不是此表类型的字段"],"red":[]})"},
      {"an unknown op", with_step(0, Json::parse(R"({"op":"sortRows"})")),
       R"({"ok":false,"messages":["数据整理第 1 步“?”的“op”必须是 fillDown、splitByDirection、splitCodeName、splitVoucher、keepRows、dropRows、constant 或 period"],"red":[]})"},
      {"a direction that is neither side, by its sheet row",
       with_step(0, Json::parse(R"({"op":"dropRows","column":2,"pattern":"^付款$"})")),
       R"({"ok":false,"messages":["第 6 行第 5 列的方向“”既不是借方也不是贷方（借方：借；贷方：贷）"],"red":[]})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto reply = call(table_, sink_, "check_mapping", steps_call(handle, path, c.steps).dump());
    ASSERT_TRUE(reply.accepted) << reply.text;
    EXPECT_EQ(Json::parse(reply.text), Json::parse(c.reply));
  }
}

// The direction journal with its used range starting at row 4: every
// message of a step names the row a spreadsheet program shows, not the row
// of the grid (which starts at the range).
TEST_F(StepCommands, AStepNamesTheSheetRowWhereverTheRangeStarts) {
  std::string rows;
  const std::vector<std::vector<std::string>> lines = {
      {"日期", "凭证号", "摘要", "科目编号", "科目名称", "方向", "金额"},
      {"2023-01-05", "记-1", "收款", "1001", "现金", "借", "100"},
      {"", "", "收款", "1122", "应收账款", "贷", "100"},
      {"2023-02-11", "记-2", "付款", "2202", "应付账款", "借", "30"},
      {"", "", "付款", "1001", "现金", "贷", "30"},
      {"", "", "合计", "", "", "", "260"},
  };
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::size_t row = line + 4;
    rows += fmt::format(R"(<row r="{}">)", row);
    for (std::size_t column = 0; column < lines[line].size(); ++column) {
      // A cell that is not written has to reach the steps as an empty one, for the date to be
      // filled down and for the total row's direction to be refused.
      if (lines[line][column].empty()) continue;
      rows += fmt::format(R"(<c r="{}{}" t="inlineStr"><is><t>{}</t></is></c>)", static_cast<char>('A' + column), row,
                          lines[line][column]);
    }
    rows += "</row>";
  }
  const auto bytes = testing::XlsxBuilder().sheet("序时账", rows).build();
  const auto path = (folder_.path() / "序时账.xlsx").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const auto handle = open(path, "序时账", "序时账");
  auto steps = direction_steps();
  // Without the total row's drop, its empty direction (sheet row 9) is refused.
  steps[0] = Json::parse(R"({"op":"dropRows","column":2,"pattern":"^付款$"})");
  // One text for both commands: the check and the confirmation must name the same place for the
  // same mistake.
  const std::string total_row = "第 9 行第 5 列的方向“”既不是借方也不是贷方（借方：借；贷方：贷）";

  const auto check = call(table_, sink_, "check_mapping", steps_call(handle, path, steps).dump());
  ASSERT_TRUE(check.accepted) << check.text;
  EXPECT_EQ(Json::parse(check.text)["messages"], Json::array({total_row}));

  RecordingSink confirmed;
  // The call is accepted because the steps are run by the worker; their failure follows as the
  // journal's error event.
  ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", steps_call(handle, path, steps).dump()).accepted);
  ASSERT_EQ(confirmed.events().size(), 1U);
  EXPECT_EQ(confirmed.events()[0].name, "chronological_error");
  EXPECT_EQ(Json::parse(confirmed.events()[0].payload_json), total_row);

  // The preview with the header row among the steps' rows: sheet row 4.
  auto preview = Json{{"handle", handle}, {"sheetType", "序时账"}, {"balanceStyle", std::string(kSigned)},
                      {"columns", columns_titled(kDirectionTitles)}, {"clearing", clearing(0)},
                      {"steps", direction_steps()}, {"first", 0}, {"count", 2}};
  // With before_num 0 the header is treated as data, so its own 方向 cell is the first direction the
  // split cannot read.
  const auto previewed = call(table_, sink_, "preview_steps", preview.dump());
  ASSERT_TRUE(previewed.accepted) << previewed.text;
  EXPECT_EQ(Json::parse(previewed.text)["error"],
            "第 4 行第 5 列的方向“方向”既不是借方也不是贷方（借方：借；贷方：贷）");
  // Shown rows carry their sheet rows too.
  preview["clearing"] = clearing(1);
  // With the header cut off again, the window of two rows shows the header, row 4, and the first
  // data row, row 5.
  EXPECT_EQ(Json::parse(call(table_, sink_, "preview_steps", preview.dump()).text)["rowNumbers"], Json::parse("[4,5]"));
}

TEST_F(StepCommands, ConfirmWithStepsStoresWhatTheConversionStores) {
  const auto path = write("source", kDirectionJournalCsv);
  const Json arguments = steps_call(open(path, "source", "序时账"), path, direction_steps());
  RecordingSink confirmed;
  ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", arguments.dump()).accepted);
  ASSERT_EQ(confirmed.events().size(), 1U);
  ASSERT_EQ(confirmed.events()[0].name, "cleaned_chronological") << confirmed.events()[0].payload_json;
  const auto from_page = store_.journal({path, "source"});
  ASSERT_TRUE(from_page.has_value());
  // Five lines follow the header, and the total row among them is dropped.
  EXPECT_EQ(from_page->row_count(), 4U);

  // `tabrivo convert`'s way: the read grid, the mapping with its steps.
  store::ConversionStore batch_store;
  CommandTable batch_table(tasks_, batch_store);
  register_all_commands(batch_table);
  RecordingSink read;
  call(batch_table, read, "read_excel_file", Json{{"path", path}, {"sheet", "source"}, {"sheetType", "序时账"}}.dump());
  // The local variable has the same name as the namespace. That works because a name in front of
  // :: is never looked up as a variable.
  auto mapping = mapping::mapping_of_page(arguments["columns"], arguments["clearing"], arguments["borrowing"], true);
  // The mapping is built from the columns, parameters and first-digit table, so the steps have to
  // be added as a member of their own.
  mapping["steps"] = direction_steps();
  const auto page = mapping::MappingPage::Journal;
  const auto document = common::JsonDocument::parse(read.events().at(0).payload_json);
  // The mapping is passed twice, once whole and once read into its steps. The document goes along
  // with its grid and must stay alive as long as the grid is in use.
  const auto prepared = mapping::prepare_grid(document, document->root().get_array().value(), mapping,
                                              mapping::read_mapping_steps(mapping, page, kSigned), page, kSigned, 1);
  RecordingSink cleaned;
  call(batch_table, cleaned, "cleaning_chronological",
       mapping::prepared_cleaning_arguments(prepared, page, kSigned, path, "source"));
  const auto from_batch = batch_store.journal({path, "source"});
  ASSERT_TRUE(from_batch.has_value()) << cleaned.events().at(0).payload_json;
  EXPECT_EQ(dump(*from_page), dump(*from_batch));

  // The rows the steps dropped are accounted for alike: the 合计 row, sheet row 6.
  const auto removed = [](const common::RowAccount& account) {
    // Reduces an account to the rule names and the first rows each rule removed, the parts that
    // both routes should report alike.
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> rules;
    for (const auto& rule : account.removed) rules.emplace_back(rule.rule, rule.first_rows);
    return rules;
  };
  ASSERT_EQ(store_.row_accounts().size(), 1U);
  ASSERT_EQ(batch_store.row_accounts().size(), 1U);
  const auto from_page_rules = removed(store_.row_accounts().front());
  EXPECT_EQ(from_page_rules, removed(batch_store.row_accounts().front()));
  // Looks for some rule whose rows are exactly {6}, without fixing the rule's wording or its place
  // in the list.
  EXPECT_TRUE(std::any_of(from_page_rules.begin(), from_page_rules.end(),
                          [](const auto& rule) { return rule.second == std::vector<std::uint32_t>{6}; }))
      << Json(from_page_rules).dump();
}

TEST_F(StepCommands, AFixedValueStepFillsTheAuxiliaryItemTypeInsteadOfTheParameter) {
  // The sheet has item codes and names but no column for the item type, so the type has to come
  // from a step or from the parameters.
  const auto path = write("辅助余额表",
                          "科目编号,科目名称,核算项目编号,核算项目名称,期初数,借方,贷方,期末数\n"
                          "1122,应收账款,C01,甲公司,100,10,5,105\n");
  const std::vector<std::string> titles = {"科目编号", "科目名称", "核算项目编号", "核算项目名称",
                                           "期初数",   "借方发生额", "贷方发生额", "期末数"};
  auto arguments = page_call(open(path, "辅助余额表", "辅助科目余额表"), "辅助科目余额表", titles, clearing(1), true, path);
  // Sets the type's name to 客户, which differs from the parameter 客商辅助, so the stored value shows
  // where it came from.
  arguments["steps"] = Json::parse(R"([{"op":"constant","value":"客户","into":["核算项目类型名称"]}])");
  const auto check = call(table_, sink_, "check_mapping", arguments.dump());
  EXPECT_EQ(Json::parse(check.text), Json::parse(R"({"ok":true,"askRepeatedCodes":false})"));

  RecordingSink confirmed;
  ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", arguments.dump()).accepted);
  ASSERT_EQ(confirmed.events().size(), 1U);
  ASSERT_EQ(confirmed.events()[0].name, "cleaned_auxiliary") << confirmed.events()[0].payload_json;
  const auto stored = store_.aux_balance({path, "辅助余额表"});
  ASSERT_TRUE(stored.has_value());
  const auto cells = dump(*stored);
  const auto name = std::find(cells.begin(), cells.end(), "[核算项目类型名称]");
  const auto code = std::find(cells.begin(), cells.end(), "[核算项目类型编号]");
  ASSERT_NE(name, cells.end());
  ASSERT_NE(code, cells.end());
  // Row 0 stands directly after the column's name. The name comes from the step, while the code
  // below keeps the parameter's 1000.
  EXPECT_EQ(*(name + 1), "客户");
  EXPECT_EQ(*(code + 1), "1000");  // no step fills it: the parameter's

  // The journal derives no item type: a step may not fill it there.
  const auto journal = write("序时账", kDirectionJournalCsv);
  auto refused = steps_call(open(journal, "序时账", "序时账"), journal, direction_steps());
  // Appended after the three working steps, so the message has to call it step 4.
  refused["steps"].push_back(Json::parse(R"({"op":"constant","value":"客户","into":["核算项目类型名称"]})"));
  EXPECT_EQ(Json::parse(call(table_, sink_, "check_mapping", refused.dump()).text),
            Json::parse(R"({"ok":false,"messages":["数据整理第 4 步“固定值”的“into”中的“核算项目类型名称”不是此表类型的字段"],"red":[]})"));
}

TEST_F(StepCommands, PreviewShowsAWindowAfterTheStepsWithDroppedRowsInPlace) {
  const auto path = write("序时账", kDirectionJournalCsv);
  const auto handle = open(path, "序时账", "序时账");
  // The filter column is set only together with keywords, so cases without keywords run with the
  // filter off.
  auto preview = [&](Json steps, std::size_t first, std::size_t count, int before_num, const std::string& keywords) {
    Json parameters = clearing(before_num);
    if (!keywords.empty()) {
      parameters["column_name"] = "业务说明";
      parameters["keywords"] = keywords;
    }
    auto arguments = Json{{"handle", handle}, {"sheetType", "序时账"}, {"balanceStyle", std::string(kSigned)},
                          {"columns", columns_titled(kDirectionTitles)}, {"clearing", std::move(parameters)},
                          {"steps", std::move(steps)}, {"first", first}, {"count", count}};
    const auto reply = call(table_, sink_, "preview_steps", arguments.dump());
    EXPECT_TRUE(reply.accepted) << reply.text;
    return Json::parse(reply.text);
  };
  struct Case {
    std::string name;
    Json steps;
    std::size_t first;
    std::size_t count;
    int before_num;
    std::string reply;
    std::string keywords = "";
  };
  // In the first case the window starts at index 4, which is sheet row 5. That row has no date of
  // its own and takes it from row 4, outside the window, so the steps cannot run on the window
  // alone. Five rows are asked for and two are left. In the second case # separates two keywords;
  // 合计 also matches the total row, but a step has dropped it already, so "filtered" stays false
  // there.
  const Case kCases[] = {
      {"the value above the window is carried into it; the total row is struck, not removed", direction_steps(), 4,
       5, 1,
       R"({"first":4,"rowsRead":6,"complete":true,
           "rows":[["2023-02-11","记-2","付款",1001,"现金","贷",30,0,30],[null,null,"合计",null,null,null,260,null,null]],
           "rowNumbers":[5,6],"dropped":[false,true],"filtered":[false,false],"addedFields":["借方发生额","贷方发生额"]})"},
      {"the keyword filter's rows are marked by the cleaning's rule; a row a step drops is not counted again",
       direction_steps(), 3, 3, 1,
       R"({"first":3,"rowsRead":6,"complete":true,
           "rows":[["2023-02-11","记-2","付款",2202,"应付账款","借",30,30,0],["2023-02-11","记-2","付款",1001,"现金","贷",30,0,30],
                   [null,null,"合计",null,null,null,260,null,null]],
           "rowNumbers":[4,5,6],"dropped":[false,false,true],"filtered":[true,true,false],
           "addedFields":["借方发生额","贷方发生额"]})",
       "合计#^付款$"},
      {"the header row above the steps' rows stays as it is", direction_steps(), 0, 2, 1,
       R"({"first":0,"rowsRead":6,"complete":true,
           "rows":[["日期","凭证号","摘要","科目编号","科目名称","方向","金额",null,null],
                   ["2023-01-05","记-1","收款",1001,"现金","借",100,100,0]],
           "rowNumbers":[1,2],"dropped":[false,false],"filtered":[false,false],"addedFields":["借方发生额","贷方发生额"]})"},
      {"a cell a step cannot read names its sheet row", direction_steps(), 0, 2, 0,
       R"({"first":0,"rowsRead":6,"complete":true,
           "error":"第 1 行第 5 列的方向“方向”既不是借方也不是贷方（借方：借；贷方：贷）"})"},
      {"a wrong step names its place in the panel", Json::parse(R"([{"op":"fillDown","columns":[]}])"), 0, 2, 1,
       R"({"first":0,"rowsRead":6,"complete":true,
           "error":"数据整理第 1 步“向下填充”的“columns”必须是至少有一个列号的列表"})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The replies are compared whole, so an extra member fails too: a reply with an error must not
    // carry rows as well.
    EXPECT_EQ(preview(c.steps, c.first, c.count, c.before_num, c.keywords), Json::parse(c.reply));
  }
}

}  // namespace
}  // namespace tabrivo::app

namespace tabrivo::app {
namespace {

// trust_sheet on sheets nobody opened: a remembered layout or a sure
// recognition is cleaned and stored as a confirmation would be, anything
// unsure is named and nothing is stored; either way the sheet is let go.
TEST_F(MappingCommands, TrustSheetCleansOnlyWhatMayBeTrustedUnseen) {
  // A layout confirmed once on its page is remembered for the next export.
  const auto january = write("一月序时账", "甲公司序时账\n" + std::string(kJournalCsv));
  // Confirmed through a handle as on the page. This stores january's journal, which is counted
  // again at the end, and remembers its layout.
  ASSERT_TRUE(call(table_, sink_, "confirm_mapping",
                   page_call(open(january, "一月序时账", "序时账"), "序时账", kJournalTitles, clearing(2), true, january)
                       .dump())
                  .accepted);
  std::filesystem::create_directory(folder_.path() / "二月");
  const auto february = (folder_.path() / "二月" / "export.csv").string();
  // The same headers under another title, file name and folder, so just the layout links it to
  // january.
  std::ofstream(february) << "乙公司序时账\n" << kJournalCsv;

  struct Case {
    std::string name;
    std::string path;
    std::string sheet_type;
    std::string trust;
    std::vector<std::string> events;
    std::string unsure_contains;
  };
  // The verdict is the first event, and the cleaning's event follows only for the two trusted
  // sheets. The sheet with unknown headers and the one without data rows end with the verdict and
  // a reason.
  const Case kCases[] = {
      {"a remembered layout", february, "序时账", "remembered", {"sheet_trusted", "cleaned_chronological"}, ""},
      {"a sure recognition", write("余额表", "科目编号,科目名称,期初余额,本期借方,本期贷方,期末余额\n"
                                             "1001,库存现金,100,10,5,105\n"
                                             "1002,银行存款,200,0,50,150\n"),
       "科目余额表", "recognised", {"sheet_trusted", "cleaned_balance"}, ""},
      {"headers nothing reads", write("未知", "甲,乙,丙\n1,2,3\n4,5,6\n"), "序时账", "unsure", {"sheet_trusted"},
       "表头必须包含"},
      {"a header without rows", write("空表", "日期,凭证号,摘要,科目编号,科目名称,借方,贷方\n"), "序时账", "unsure",
       {"sheet_trusted"}, "只有表头"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    // No handle is passed, just the path and the sheet name, so the command has to open the sheet
    // itself.
    const auto reply = call(table_, sink, "trust_sheet",
                            Json{{"path", c.path},
                                 {"sheet", std::filesystem::path(c.path).stem().string()},
                                 {"sheetType", c.sheet_type},
                                 {"balanceStyle", kSigned},
                                 {"requestId", "t1"}}
                                .dump());
    ASSERT_TRUE(reply.accepted) << reply.text;
    const auto events = sink.events();
    std::vector<std::string> names;
    for (const auto& event : events) names.push_back(event.name);
    EXPECT_EQ(names, c.events);
    ASSERT_FALSE(events.empty());
    const Json verdict = Json::parse(events[0].payload_json);
    // A requestId was given, so the verdict is wrapped and its members are found under "payload".
    EXPECT_EQ(verdict.at("requestId"), "t1");
    EXPECT_EQ(verdict.at("payload").at("trust"), c.trust);
    // Turned back into text, so the reason can be searched for without fixing how the list is
    // built.
    const auto unsure = verdict.at("payload").at("unsure").dump();
    if (c.unsure_contains.empty()) {
      EXPECT_EQ(unsure, "[]");
    } else {
      EXPECT_NE(unsure.find(c.unsure_contains), std::string::npos) << unsure;
    }
    // Holds for trusted and unsure sheets alike. A sheet left open here could not be released by
    // anyone, as no test code has its handle.
    EXPECT_EQ(table_.sheets().open_count(), 0U);
  }
  // The balance can only come from the recognised sheet, since no other case or confirmation in
  // this test cleans one.
  EXPECT_TRUE(store_.balance().has_value());
  EXPECT_TRUE(store_.journal({february, "export"}).has_value());
  EXPECT_EQ(store_.journal_count(), 2U);  // january confirmed, february trusted; nothing for the unsure ones
}

}  // namespace
}  // namespace tabrivo::app
