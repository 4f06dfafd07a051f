// check_mapping and confirm_mapping on sheets held in the sheet cache: the
// checks' replies, the refusals, and a confirmed table equal to the one the
// batch conversion's path (read grid, derived cells, cleaning command) stores.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/commands/commands.h"
#include "common/json_document.h"
#include "mapping/column_mapping.h"
#include "mapping/page_mapping.h"
#include "recording_sink.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"
#include "temp_folder.h"
#include "xlsx_builder.h"

namespace tabrivo::app {
namespace {

using tabrivo::testing::call;
using tabrivo::testing::RecordingSink;

constexpr std::string_view kSigned = "余额以正负反应借贷方向";

constexpr std::string_view kBalanceCsv =
    "科目编号,科目名称,期初数,借方,贷方,期末数,备注\n"
    "1001,现金,100,10,5,105,\n"
    "2202,应付账款,-200,0,50,-250,暂估\n"
    "1001,现金（重复）,1,1,1,1,\n";

constexpr std::string_view kJournalCsv =
    "日期,凭证号,摘要,科目编号,科目名称,借方,贷方\n"
    "2023-01-05,记-1,收款,1001,现金,100,\n"
    "2023-01-05,记-1,收款,1122,应收账款,,100\n"
    "2023-02-11,记-2,付款,2202,应付账款,30,\n"
    "2023-02-11,记-2,付款,1001,现金,,30\n";

Json columns_titled(const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t index = 0; index < titles.size(); ++index) {
    const bool none = titles[index] == "不适用";
    columns.push_back({{"dataKey", index}, {"title", titles[index]}, {"label", none ? "其他" : "必选"}});
  }
  return columns;
}

const std::vector<std::string> kBalanceTitles = {"科目编号",   "科目名称",   "期初数", "借方发生额",
                                                 "贷方发生额", "期末数", "不适用"};
const std::vector<std::string> kJournalTitles = {"记账时间", "凭证编号", "业务说明", "科目编号",
                                                 "科目名称", "借方发生额", "贷方发生额"};

// Every cell of a stored table as text, column by column.
std::vector<std::string> dump(const table::Table& table) {
  std::vector<std::string> cells;
  for (const auto& column : table.columns()) {
    cells.push_back("[" + column.name() + "]");
    for (std::size_t row = 0; row < table.row_count(); ++row) {
      if (column.is_missing(row)) {
        cells.emplace_back("∅");
      } else if (column.type() == table::ColumnType::Text) {
        cells.emplace_back(column.text_at(row));
      } else if (column.type() == table::ColumnType::Float64) {
        cells.push_back(std::to_string(column.float_at(row)));
      } else {
        cells.push_back(std::to_string(column.int_at(row)));
      }
    }
  }
  return cells;
}

class MappingCommands : public ::testing::Test {
 protected:
  MappingCommands() { register_all_commands(table_); }

  std::string write(const std::string& stem, std::string_view text) {
    const auto path = folder_.path() / (stem + ".csv");
    std::ofstream(path) << text;
    return path.string();
  }

  std::string open(const std::string& path, const std::string& sheet, const std::string& type) {
    RecordingSink sink;
    call(table_, sink, "open_sheet", Json{{"path", path}, {"sheet", sheet}, {"sheetType", type}}.dump());
    EXPECT_FALSE(sink.events().empty());
    return Json::parse(sink.events().at(0).payload_json).at("handle");
  }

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

  static Json clearing(int before_num) {
    return Json{{"year", 2023}, {"account_num", "1000"}, {"account_name", "客商辅助"}, {"before_num", before_num},
                {"after_num", 0}, {"column_name", ""}, {"keywords", ""}};
  }

  testing::TempFolder folder_;
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  RecordingSink sink_;
};

TEST_F(MappingCommands, CheckRepliesWithMessagesOrWhetherToAskAboutRepeatedCodes) {
  const auto path = write("余额表", kBalanceCsv);
  const auto handle = open(path, "余额表", "科目余额表");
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
    ASSERT_TRUE(reply.accepted) << reply.text;
    EXPECT_EQ(Json::parse(reply.text), Json::parse(c.reply));
  }
}

TEST_F(MappingCommands, ConfirmStoresWhatTheConversionPathStoresAndLetsTheHandleGo) {
  struct Case {
    std::string type;
    std::string csv;
    std::vector<std::string> titles;
    std::string done_event;
  };
  const Case kCases[] = {
      {"科目余额表", std::string(kBalanceCsv), kBalanceTitles, "cleaned_balance"},
      {"序时账", std::string(kJournalCsv), kJournalTitles, "cleaned_chronological"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    const auto path = write("source", c.csv);
    const Json arguments = page_call(open(path, "source", c.type), c.type, c.titles, clearing(1), true, path);

    RecordingSink confirmed;
    ASSERT_TRUE(call(table_, confirmed, "confirm_mapping", arguments.dump()).accepted);
    ASSERT_EQ(confirmed.events().size(), 1U);
    EXPECT_EQ(confirmed.events()[0].name, c.done_event) << confirmed.events()[0].payload_json;
    EXPECT_EQ(table_.sheets().open_count(), 0U);
    const auto from_page = c.type == "科目余额表" ? store_.balance() : store_.journal({path, "source"});
    ASSERT_TRUE(from_page.has_value());
    EXPECT_GT(from_page->row_count(), 0U);

    // The batch conversion's way: read_excel_file's grid, the same mapping,
    // the cleaning command.
    store::ConversionStore batch_store;
    CommandTable batch_table(tasks_, batch_store);
    register_all_commands(batch_table);
    RecordingSink read;
    call(batch_table, read, "read_excel_file", Json{{"path", path}, {"sheet", "source"}, {"sheetType", c.type}}.dump());
    const auto grid_document = common::JsonDocument::parse(read.events().at(0).payload_json);
    const auto grid = grid_document->root().get_array().value();
    const auto page = *mapping::page_for_sheet_type(c.type);
    const auto applied = mapping::apply_mapping(
        mapping::mapping_of_page(arguments["columns"], arguments["clearing"], arguments["borrowing"], true), grid);
    RecordingSink cleaned;
    call(batch_table, cleaned, std::string(mapping::cleaning_command(page)),
         mapping::cleaning_arguments(applied, page, grid, kSigned, path, "source"));
    const auto from_batch = c.type == "科目余额表" ? batch_store.balance() : batch_store.journal({path, "source"});
    ASSERT_TRUE(from_batch.has_value()) << cleaned.events().at(0).payload_json;
    EXPECT_EQ(dump(*from_page), dump(*from_batch));
  }
}

// A sheet whose used range starts at row 3: the row accounting names the
// rows as the spreadsheet shows them, the same through confirm_mapping as
// through the batch conversion's read and cleaning (which passes firstRow).
TEST_F(MappingCommands, RowsAreNamedAsTheSheetShowsThemWhereverItsRangeStarts) {
  const auto cell = [](std::string_view reference, std::string_view text) {
    return fmt::format(R"(<c r="{}" t="inlineStr"><is><t>{}</t></is></c>)", reference, testing::xml_escape(text));
  };
  std::string rows;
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
  call(batch_table, read, "read_excel_file",
       Json{{"path", path}, {"sheet", "序时账"}, {"sheetType", "序时账"}, {"withFirstRow", true}}.dump());
  ASSERT_EQ(read.events().size(), 2U);
  EXPECT_EQ(read.events()[0].name, "sheet_first_row");
  const auto first_row = Json::parse(read.events()[0].payload_json).at("firstRow").get<int>();
  EXPECT_EQ(first_row, 3);
  const auto grid_document = common::JsonDocument::parse(read.events()[1].payload_json);
  const auto grid = grid_document->root().get_array().value();
  const auto applied = mapping::apply_mapping(
      mapping::mapping_of_page(arguments["columns"], arguments["clearing"], arguments["borrowing"], true), grid);
  Json cleaning = Json::parse(
      mapping::cleaning_arguments(applied, mapping::MappingPage::Journal, grid, kSigned, path, "序时账"));
  cleaning["firstRow"] = first_row;
  RecordingSink cleaned;
  call(batch_table, cleaned, "cleaning_chronological", cleaning.dump());
  ASSERT_EQ(batch_store.row_accounts().size(), 1U);
  const auto from_batch = batch_store.row_accounts().front();

  for (const auto* account : {&from_page, &from_batch}) {
    SCOPED_TRACE(account == &from_page ? "confirm_mapping" : "read and clean");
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
  const Case kCases[] = {
      {"no direction and the table unused", kBalanceTitles, false,
       "科目余额表中无借贷方向，请自定义科目借贷方向，并勾选"},
      {"a field twice", {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数", "科目名称"}, true,
       "存在除‘不适用’之外的多个相同表头, 请重新选择（第2列“科目名称”、第7列“科目名称”）"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    call(table_, sink, "confirm_mapping", page_call(handle, "科目余额表", c.titles, clearing(1), c.checkbox, path).dump());
    ASSERT_EQ(sink.events().size(), 1U);
    EXPECT_EQ(sink.events()[0].name, "balance_error");
    EXPECT_EQ(Json::parse(sink.events()[0].payload_json), c.message);
    EXPECT_EQ(table_.sheets().open_count(), 1U);
    EXPECT_FALSE(store_.balance().has_value());
  }
}

TEST_F(MappingCommands, AClosedHandleOrUnknownSheetTypeIsRejected) {
  const auto path = write("余额表", kBalanceCsv);
  const auto handle = open(path, "余额表", "科目余额表");
  call(table_, sink_, "release_sheet", Json{{"handle", handle}}.dump());
  for (const std::string command : {"check_mapping", "confirm_mapping"}) {
    SCOPED_TRACE(command);
    const auto closed = call(table_, sink_, command, page_call(handle, "科目余额表", kBalanceTitles, clearing(1), true, path).dump());
    EXPECT_FALSE(closed.accepted);
    EXPECT_EQ(closed.text, "表格已关闭，请重新打开该文件。");
    const auto unknown = call(table_, sink_, command, page_call(handle, "别的表", kBalanceTitles, clearing(1), true, path).dump());
    EXPECT_FALSE(unknown.accepted);
  }
  EXPECT_TRUE(sink_.events().empty());
}

}  // namespace
}  // namespace tabrivo::app
