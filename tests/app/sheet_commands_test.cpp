// open_sheet, get_sheet_rows and release_sheet through the command table,
// on CSV files written by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/commands/commands.h"
#include "recording_sink.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"
#include "temp_folder.h"
#include "xlsx_builder.h"

namespace tabrivo::app {
namespace {

using tabrivo::testing::call;
using tabrivo::testing::RecordingSink;

// Fixture for the sheet command tests. A test writes a file into the temporary folder, opens it
// through open(), which gathers the events sent while the file is read, then asks for windows of
// rows through rows() with the handle found in the sheet_opened payload. The sheets stay open in
// table_ between calls, so a test that goes through several cases lets them go at the end of a
// case and counts open sheets from zero again.
class SheetCommands : public ::testing::Test {
 protected:
  // The body runs after the members below are built, so table_ is ready to take the commands.
  SheetCommands() { register_all_commands(table_); }

  // A CSV file of `rows` lines "code,name,amount" (the third cell left out
  // on even lines, so rows are padded).
  std::string write_csv(const std::string& stem, int rows) {
    // The stem doubles as the sheet's name when the CSV is opened: journal.csv is opened with the
    // sheet "journal", and any other name is a missing sheet.
    const auto path = folder_.path() / (stem + ".csv");
    // The stream is closed when the function returns, so the caller opens a file that is fully
    // written.
    std::ofstream out(path);
    for (int row = 0; row < rows; ++row) {
      out << "C" << row << ",名称" << row;
      // Row 0 becomes "C0,名称0" and row 1 "C1,名称1,1". The third column exists only through the odd
      // rows, so a file needs at least two rows to be three columns wide.
      if (row % 2 == 1) out << "," << row;
      out << "\n";
    }
    return path.string();
  }

  // An .xlsx file whose one sheet "Sheet1" is long enough to be read in
  // several blocks: `rows` rows of a text code in column B and the row
  // number in column C; `extra` is put into the row of that number.
  std::string write_long_xlsx(const std::string& stem, int rows, int extra_row = 0, const std::string& extra = "") {
    std::string data;
    for (int row = 1; row <= rows; ++row) {
      const std::string r = std::to_string(row);
      data += "<row r=\"" + r + "\">";
      // The extra cell goes in front of the B cell, where a cell of column A belongs in the row's
      // order.
      if (row == extra_row) data += extra;
      // Column A is left empty, and the sheet's rows then start at B: row 1 is served as
      // ["代码1",1], two columns wide, until some cell turns up further left.
      data += "<c r=\"B" + r + "\" t=\"inlineStr\"><is><t>代码" + r + "</t></is></c><c r=\"C" + r + "\"><v>" + r +
              "</v></c></row>";
    }
    const auto bytes = testing::XlsxBuilder().sheet("Sheet1", data).build();
    const auto path = folder_.path() / (stem + ".xlsx");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The events of one open_sheet, each as {"event", "payload"}; `on_event`
  // runs on the reading thread as each event is sent.
  Json open(const std::string& path, const std::string& sheet, const std::string& type = "序时账",
            std::function<void(const std::string& event, const Json& payload)> on_event = {}) {
    // Lets a test step in while a read is under way: the callback runs inside emit(), so the
    // reader goes no further until it returns.
    class ActingSink final : public EventSink {
     public:
      explicit ActingSink(std::function<void(const std::string&, const Json&)> act) : act_(std::move(act)) {}
      void emit(std::string_view event, std::string payload_json) override {
        // An empty function tests false, so an open() without a callback only records. The
        // callback runs before the event is recorded, while payload_json still holds its text; the
        // next line moves it away.
        if (act_) act_(std::string(event), Json::parse(payload_json));
        recorded.emit(event, std::move(payload_json));
      }
      RecordingSink recorded;

     private:
      std::function<void(const std::string&, const Json&)> act_;
    };
    ActingSink sink(std::move(on_event));
    // The sink is a local and its events are read just below, so this relies on call() returning
    // once the read has ended. A reply here only says that the command was taken; a failed read
    // shows up among the events instead.
    const auto reply = call(table_, sink, "open_sheet",
                            Json{{"path", path}, {"sheet", sheet}, {"sheetType", type}}.dump());
    EXPECT_TRUE(reply.accepted) << reply.text;
    Json events = Json::array();
    for (const auto& event : sink.recorded.events()) {
      // Payloads are parsed here so that tests compare values rather than the spelling of the
      // JSON.
      events.push_back({{"event", event.name}, {"payload", Json::parse(event.payload_json)}});
    }
    return events;
  }

  // Returns the raw reply, because the text is JSON for an accepted call but a plain message for a
  // refused one; the caller parses it only in the first case.
  CommandReply rows(const std::string& handle, int first, int count) {
    return call(table_, sink_, "get_sheet_rows", Json{{"handle", handle}, {"first", first}, {"count", count}}.dump());
  }

  testing::TempFolder folder_;
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  // Declared after the runtime and the store it is built from: members are initialised in the
  // order of declaration and destroyed in reverse, so both outlive the table.
  CommandTable table_{tasks_, store_};
  RecordingSink sink_;
};

// The file is longer than one head: 1203 rows, of which 500 come with the event and the rest have
// to be asked for.
TEST_F(SheetCommands, OpenSendsTheHeadThenWindowsServeTheRest) {
  const auto path = write_csv("journal", 1203);
  const Json events = open(path, "journal");
  ASSERT_EQ(events.size(), 2U) << events.dump();
  const Json& opened = events[0]["payload"];
  EXPECT_EQ(events[0]["event"], "sheet_opened");
  EXPECT_EQ(opened["rows"], 1203);
  EXPECT_EQ(opened["columns"], 3);
  // Handed over as parsed: the end is told by the progress event after.
  EXPECT_EQ(opened["complete"], false);
  // The head stops at 500 rows. Three columns make that 1,500 cells, far below the cell cap tested
  // further down, so here the row limit decides.
  ASSERT_EQ(opened["head"].size(), 500U);
  EXPECT_EQ(opened["head"][0], Json::parse(R"(["C0","名称0",null])"));
  // The whole event is compared, so a payload member too many fails as well. The handle is spliced
  // in with dump(), which brings its own quotes.
  EXPECT_EQ(events[1], Json::parse(R"({"event":"sheet_progress","payload":{"handle":)" +
                                   opened["handle"].dump() + R"(,"rows":1203,"columns":3,"complete":true}})"));

  const std::string handle = opened["handle"];
  struct Case {
    int first;
    int count;
    std::size_t returned;
    std::string first_row;
  };
  // Windows are cut at the end of the sheet: from 1201 there are rows 1201 and 1202 left, so 2 of
  // the 10 asked for. A start of 1203, one past the last row, is accepted and gives no rows. Row
  // 1201 is odd and has its third cell; row 500 is even and is padded with null.
  const Case kCases[] = {
      {1201, 10, 2, R"(["C1201","名称1201",1201])"},
      {500, 1, 1, R"(["C500","名称500",null])"},
      {0, 999999, 1203, R"(["C0","名称0",null])"},  // the sheet has fewer
      {1203, 5, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first);
    const auto reply = rows(handle, c.first, c.count);
    ASSERT_TRUE(reply.accepted) << reply.text;
    const Json window = Json::parse(reply.text);
    EXPECT_EQ(window["first"], c.first);
    EXPECT_EQ(window["rowsRead"], 1203);
    EXPECT_EQ(window["complete"], true);
    ASSERT_EQ(window["rows"].size(), c.returned);
    // An empty window has no row 0 to compare.
    if (c.returned > 0) {
      EXPECT_EQ(window["rows"][0], Json::parse(c.first_row));
    }
  }
}

// Ordering only: what arrives before the read is complete, never how soon.
TEST_F(SheetCommands, ALongXlsxSendsItsHeadBeforeTheReadIsComplete) {
  // Enough rows that the head goes out while blocks are still to be read; with a short file the
  // row count in the head could equal kRows and the checks below would fail.
  constexpr int kRows = 40'000;
  struct Case {
    std::string name;
    int extra_row;
    std::string extra;
    std::vector<std::string> expected;  // the events, progress while reading left out
  };
  // The extra cells sit in row 35,000, far behind the 500 rows of the head, so the head is already
  // out when they are met. A35000 widens the sheet from two columns to three. XFE is column
  // 16,385, one past XFD, the last column an .xlsx sheet can have, so the read fails there.
  const Case kCases[] = {
      {"read to the end", 0, "", {"sheet_opened", "sheet_progress"}},
      // A cell left of all before it moves every row: the head is sent again.
      {"a later cell left of the rows shown", 35'000, "<c r=\"A35000\"><v>1</v></c>",
       {"sheet_opened", "sheet_opened", "sheet_progress"}},
      {"a damaged row after the head", 35'000, "<c r=\"XFE35000\"><v>1</v></c>", {"sheet_opened", "read_excel_error"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = write_long_xlsx("long", kRows, c.extra_row, c.extra);
    const Json events = open(path, "Sheet1");
    std::vector<std::string> names;
    for (const auto& event : events) {
      // How many progress events come during the read depends on its pace, so they are dropped;
      // only the final one, with complete true, stays in the list.
      const bool reading = event["event"] == "sheet_progress" && event["payload"]["complete"] == false;
      if (!reading) names.push_back(event["event"]);
    }
    // Stops the test on a mismatch, since the lines below index into the events. The dump is cut
    // short because a head alone carries 500 rows.
    ASSERT_EQ(names, c.expected) << events.dump().substr(0, 2000);

    const Json& head = events[0]["payload"];
    EXPECT_EQ(head["complete"], false);
    EXPECT_GE(head["rows"], 500);
    // Fewer rows than the file has: the head was sent before the read got to the end.
    EXPECT_LT(head["rows"], kRows);
    EXPECT_EQ(head["head"][0], Json::parse(R"(["代码1",1])"));
    const Json& last = events.back()["payload"];
    if (c.expected.back() == "read_excel_error") {
      // The payload of an error event is a bare string that names the file, not an object.
      EXPECT_NE(last.get<std::string>().find("long.xlsx"), std::string::npos) << last;
      // A read that fails after its head takes the handle back: the page has seen the handle, but
      // asking with it is refused and no sheet is left open.
      EXPECT_EQ(rows(head["handle"], 0, 1).text, "表格已关闭，请重新打开该文件。");
      EXPECT_EQ(table_.sheets().open_count(), 0U);
      continue;
    }
    EXPECT_EQ(last["rows"], kRows);
    EXPECT_EQ(last["complete"], true);
    // Starts at the last row, 39,999 counted from zero, so one row comes back although five are
    // asked for.
    const Json window = Json::parse(rows(head["handle"], kRows - 1, 5).text);
    ASSERT_EQ(window["rows"].size(), 1U);
    // The last cell is the row number whether or not column A has joined the sheet, so one check
    // fits both cases.
    EXPECT_EQ(window["rows"][0].back(), kRows);
    if (c.extra_row != 0) {
      // The head sent again has the new width, and its first row, which has no A cell, now starts
      // with null.
      const Json& again = events[events.size() - 2]["payload"];
      EXPECT_EQ(again["columns"], 3);
      EXPECT_EQ(again["head"][0], Json::parse(R"([null,"代码1",1])"));
    }
    // The next case writes the same file name and counts open sheets, so nothing of this case may
    // stay open.
    table_.sheets().release_all();
  }
}

// A CSV file is parsed piece by piece as well: its head goes before the end.
TEST_F(SheetCommands, ALongCsvSendsItsHeadBeforeTheReadIsComplete) {
  constexpr int kRows = 40'000;
  struct Case {
    std::string name;
    std::string damage;  // the second field of line 35,000
    std::string last_event;
  };
  const Case kCases[] = {
      {"read to the end", "", "sheet_progress"},
      {"a quote never closed after the head", "\"open", "read_excel_error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = folder_.path() / "long.csv";
    {
      // The inner block closes the stream, so the file is complete before open() reads it.
      std::ofstream out(path);
      for (int row = 1; row <= kRows; ++row) {
        out << "代码" << row << ",";
        if (row == 35'000 && !c.damage.empty()) {
          out << c.damage << "\n";
        } else {
          out << row << "\n";
        }
      }
    }
    const Json events = open(path.string(), "long");
    // Progress events in between are allowed in any number; only the first and the last event are
    // checked.
    ASSERT_GE(events.size(), 2U);
    EXPECT_EQ(events[0]["event"], "sheet_opened");
    const Json& head = events[0]["payload"];
    EXPECT_EQ(head["complete"], false);
    EXPECT_GE(head["rows"], 500);
    EXPECT_LT(head["rows"], kRows);
    EXPECT_EQ(head["head"][0], Json::parse(R"(["代码1",1])"));
    const Json& last = events.back();
    ASSERT_EQ(last["event"], c.last_event) << last.dump();
    if (c.last_event == "read_excel_error") {
      EXPECT_NE(last["payload"].get<std::string>().find("long.csv"), std::string::npos) << last;
      EXPECT_EQ(table_.sheets().open_count(), 0U);
      continue;
    }
    EXPECT_EQ(last["payload"]["rows"], kRows);
    EXPECT_EQ(last["payload"]["complete"], true);
    // The last row shows that the cells are typed: the code is text and the number a JSON number.
    EXPECT_EQ(Json::parse(rows(head["handle"], kRows - 1, 5).text)["rows"], Json::parse(R"([["代码40000",40000]])"));
    table_.sheets().release_all();
  }
}

// Once its handle is gone a read has nobody to tell: no more progress, no final event and no
// read_excel_error may follow the head.
TEST_F(SheetCommands, AReadLetGoOfAfterItsHeadStopsWithoutAnError) {
  using Opened = std::pair<std::string, std::string>;  // path, sheet
  struct Case {
    std::string name;
    // Acts on the cache itself instead of going through a command, because it runs inside the
    // event callback of a read in progress.
    std::function<void(sheets::SheetCache&, const std::string& handle, const Opened&)> let_go;
    std::size_t left_open;
  };
  // Opening the same path and sheet again takes the place of the earlier handle, so one sheet, the
  // new one, is left open; after a release there is none.
  const Case kCases[] = {
      {"released", [](sheets::SheetCache& cache, const std::string& handle, const Opened&) { cache.release(handle); },
       0},
      {"replaced by a newer open",
       [](sheets::SheetCache& cache, const std::string&, const Opened& file) { cache.open(file.first, file.second); },
       1},
  };
  // Both formats are tried with 40,000 rows, so that much of the file is still unread when the
  // handle goes.
  const Opened kFiles[] = {{write_long_xlsx("long", 40'000), "Sheet1"}, {write_csv("long", 40'000), "long"}};
  for (const auto& file : kFiles) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(file.first + ": " + c.name);
      std::string handle;
      // Letting go inside the sheet_opened callback fixes the moment: the reader is waiting in
      // emit(), so the handle always disappears after the head and before the next rows, whatever
      // the thread timing.
      const Json events = open(file.first, file.second, "序时账", [&](const std::string& event, const Json& payload) {
        if (event != "sheet_opened") return;
        handle = payload["handle"];
        c.let_go(table_.sheets(), handle, file);
      });
      ASSERT_EQ(events.size(), 1U) << events.dump().substr(0, 2000);
      EXPECT_EQ(events[0]["event"], "sheet_opened");
      // The old handle is refused even where a newer open of the same sheet exists; it does not
      // pass over to the new one.
      EXPECT_EQ(rows(handle, 0, 1).text, "表格已关闭，请重新打开该文件。");
      EXPECT_EQ(table_.sheets().open_count(), c.left_open);
      table_.sheets().release_all();
    }
  }
}

// A window holds at most 250,000 cells, whatever the width, and at least a
// row: the head and each get_sheet_rows are cut to it.
TEST_F(SheetCommands, CapsWindowsAndTheHeadByCells) {
  struct Case {
    std::string name;
    int columns;
    int rows;
    int first;
    int count;
    std::size_t head_rows;
    std::size_t returned;
  };
  // Rows per window are 250,000 divided by the width, rounded down: 1,000 columns give 250 rows,
  // 16,384 give 15. With 3 columns the cap lies at 83,333 rows, so the window runs to the end of
  // the sheet, 6000 - 10 = 5990. The head takes the smaller of 500 and that cap.
  const Case kCases[] = {
      {"narrow: no row limit below the cells", 3, 6000, 10, 6000, 500, 5990},
      {"a thousand columns", 1000, 300, 20, 300, 250, 250},
      {"the widest a sheet can be", 16'384, 40, 5, 40, 15, 15},
      {"the widest, asked for one row", 16'384, 40, 39, 1, 15, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = folder_.path() / ("wide" + std::to_string(c.columns) + ".csv");
    {
      std::ofstream out(path);
      for (int row = 0; row < c.rows; ++row) {
        // The first cell is the row's own number, so the window's first cell tells where it
        // starts.
        out << row;
        for (int column = 1; column < c.columns; ++column) out << ",x";
        out << "\n";
      }
    }
    // Copied into a Json of its own, since the array returned by open() is gone after this
    // statement.
    const Json opened = open(path.string(), path.stem().string())[0]["payload"];
    ASSERT_EQ(opened["columns"], c.columns);
    ASSERT_EQ(opened["head"].size(), c.head_rows);
    const Json window = Json::parse(rows(opened["handle"], c.first, c.count).text);
    ASSERT_EQ(window["rows"].size(), c.returned);
    EXPECT_EQ(window["rows"][0][0], c.first);
    EXPECT_EQ(window["rows"][0].size(), static_cast<std::size_t>(c.columns));
    EXPECT_EQ(window["rowsRead"], c.rows);
    table_.sheets().release_all();
  }
}

// Whichever way a sheet is let go, its handle must be refused afterwards with the same message.
TEST_F(SheetCommands, HandlesAreLetGoByReleaseClearsAndANewerOpen) {
  struct Case {
    std::string name;
    std::string command;
    // Gives back an empty text when the command needs the handle, which is not known before the
    // sheet is open; the loop then fills it in.
    std::function<std::string(const std::string& path)> args;
  };
  const Case kCases[] = {
      {"release_sheet", "release_sheet", [](const std::string&) { return std::string(); }},
      {"clear_data", "clear_data", [](const std::string&) { return std::string("{}"); }},
      {"clear_readed_excel_file", "clear_readed_excel_file",
       [](const std::string& path) { return Json{{"path", path}, {"old", "序时账"}}.dump(); }},
      {"newer open", "open_sheet",
       [](const std::string& path) { return Json{{"path", path}, {"sheet", "a"}, {"sheetType", "序时账"}}.dump(); }},
  };
  const auto path = write_csv("a", 3);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Opened anew in each case, because the case before has let its handle go.
    const std::string handle = open(path, "a")[0]["payload"]["handle"];
    const std::string args = c.args(path).empty() ? Json{{"handle", handle}}.dump() : c.args(path);
    ASSERT_TRUE(call(table_, sink_, c.command, args).accepted);

    const auto refused = rows(handle, 0, 1);
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.text, "表格已关闭，请重新打开该文件。");
    // The newer open leaves its own sheet open under another handle; the other commands leave
    // none.
    EXPECT_EQ(table_.sheets().open_count(), c.name == "newer open" ? 1U : 0U);
    table_.sheets().release_all();
  }
  // Releasing twice, or a handle never given, is no error.
  EXPECT_TRUE(call(table_, sink_, "release_sheet", R"({"handle":"h999"})").accepted);
}

// The command itself is accepted, as open() expects; the failure comes as the one event, with no
// sheet_opened before it, and the cache keeps nothing.
TEST_F(SheetCommands, AFailedOpenSendsTheReadErrorAndKeepsNoHandle) {
  struct Case {
    std::string name;
    std::string path;
    std::string sheet;
    std::string type;
    std::string text_part;
  };
  const auto path = write_csv("kept", 2);
  const Case kCases[] = {
      {"missing file", (folder_.path() / "gone.xlsx").string(), "Sheet1", "序时账", "gone.xlsx"},
      {"missing sheet", path, "Sheet9", "序时账", "Sheet9"},
      {"unknown sheet type", path, "kept", "别的表", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json events = open(c.path, c.sheet, c.type);
    ASSERT_EQ(events.size(), 1U) << events.dump();
    EXPECT_EQ(events[0]["event"], "read_excel_error");
    EXPECT_NE(events[0]["payload"].get<std::string>().find(c.text_part), std::string::npos) << events.dump();
    EXPECT_EQ(table_.sheets().open_count(), 0U);
  }
}

TEST_F(SheetCommands, RejectsBadArgumentsBeforeAnythingRuns) {
  // Each entry breaks one thing: a first row below zero, no first row, a handle that was never
  // given out, no handle at all, no sheet name.
  const std::pair<std::string, std::string> kCases[] = {
      {"get_sheet_rows", R"({"handle":"h1","first":-1,"count":5})"},
      {"get_sheet_rows", R"({"handle":"h1","count":5})"},
      {"get_sheet_rows", R"({"handle":"h1","first":0,"count":5})"},  // unknown handle
      {"release_sheet", "{}"},
      {"open_sheet", R"({"path":"a.csv","sheetType":"序时账"})"},
  };
  for (const auto& [command, args] : kCases) {
    SCOPED_TRACE(args);
    EXPECT_FALSE(call(table_, sink_, command, args).accepted);
  }
  // A refusal is told in the reply alone; no event goes out for it.
  EXPECT_TRUE(sink_.events().empty());
}

// recognize_sheet on an open sheet: the reply of the contract, a field per
// column; while a sheet is still read no bottom rows are proposed.
TEST_F(SheetCommands, RecognizeSheetAnswersForEveryColumn) {
  // One title row above the header and one total row below the entries, so that rows have to be
  // cut at both ends.
  const auto path = folder_.path() / "journal.csv";
  {
    std::ofstream out(path);
    out << "序时账\n日期,凭证号,摘要,科目编码,科目名称,借方金额,贷方金额,制单人\n"
           "2023-01-05,记-1,提现,1001,现金,100,,张三\n2023-01-05,记-1,提现,1002,银行存款,,100,张三\n"
           ",,合计,,,100,100,\n";
  }
  const std::string handle = open(path.string(), "journal")[0]["payload"]["handle"];
  const auto reply = call(table_, sink_, "recognize_sheet",
                          Json{{"handle", handle}, {"sheetType", "序时账"}, {"style", "余额分借贷两列"}}.dump());
  ASSERT_TRUE(reply.accepted) << reply.text;
  const Json result = Json::parse(reply.text);
  std::vector<std::string> fields;
  for (const auto& column : result["columns"]) fields.push_back(column["field"]);
  // "记-1" holds the voucher word and number: the column is read by a
  // proposed split, not mapped as it stands.
  EXPECT_EQ(fields, (std::vector<std::string>{"记账时间", "不适用", "业务说明", "科目编号", "科目名称", "借方发生额",
                                              "贷方发生额", "不适用"}));
  // Column 1 is the voucher column, counted from zero; it is mapped as 不适用 above because the split
  // step takes over its content.
  ASSERT_EQ(result["steps"].size(), 1U) << result["steps"].dump();
  EXPECT_EQ(result["steps"][0]["step"]["op"], "splitVoucher");
  EXPECT_EQ(result["steps"][0]["step"]["column"], 1);
  EXPECT_EQ(result["columns"][0]["label"], "有则选");
  EXPECT_EQ(result["columns"][0]["why"], "表头“日期”");
  EXPECT_EQ(result["columns"][7]["label"], "其他");
  EXPECT_TRUE(result["columns"][0]["confidence"].is_number());
  EXPECT_EQ(result["columns"][0]["unsure"], false);
  // Row indexes count from zero while before_num is a count: the title is row 0 and the header row
  // 1, so two rows are removed from the top. The 合计 row makes after_num 1.
  EXPECT_EQ(result["headerRows"], Json::parse("[1]"));
  EXPECT_EQ(result["before_num"], 2);
  EXPECT_EQ(result["after_num"], 1);
  EXPECT_EQ(result["keywords"], "");
  EXPECT_TRUE(result["column_name"].is_null());
  EXPECT_EQ(result["year"], 2023);
  EXPECT_EQ(result["complete"], true);
  EXPECT_EQ(result["messages"], Json::array());
  EXPECT_TRUE(result["directionPreset"].is_null());
}

// A balance without a 方向 column: the reply proposes the direction preset
// its accounts' chart needs, and says which accounts told; a balance that
// gives its directions gets none.
TEST_F(SheetCommands, RecognizeSheetProposesTheDirectionPresetOfABalance) {
  // The two charts number the same accounts differently: 主营业务收入 is 6001 in the first and 5001 in
  // the second, its cost 6401 and 5401. Account 1001 is in both and cannot tell them apart.
  const struct {
    const char* name;
    const char* rows;
    Json preset;  // null: none proposed
  } kCases[] = {
      {"enterprise", "1001,库存现金,10,,5,,15,\n6001,主营业务收入,,,,50,,50\n6401,主营业务成本,,,50,,50,\n",
       "enterprise"},
      {"small", "1001,库存现金,10,,5,,15,\n5001,主营业务收入,,,,50,,50\n5401,主营业务成本,,,50,,50,\n",
       "smallEnterprise"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = folder_.path() / (std::string(c.name) + ".csv");
    {
      std::ofstream out(path);
      out << "科目编码,科目名称,期初借方,期初贷方,本期借方,本期贷方,期末借方,期末贷方\n" << c.rows;
    }
    const std::string handle = open(path.string(), c.name)[0]["payload"]["handle"];
    const auto reply = call(table_, sink_, "recognize_sheet",
                            Json{{"handle", handle}, {"sheetType", "科目余额表"}, {"style", "余额分借贷两列"}}.dump());
    ASSERT_TRUE(reply.accepted) << reply.text;
    const Json proposed = Json::parse(reply.text)["directionPreset"];
    // Rules out null, the answer when no preset is proposed, before members are read from it.
    ASSERT_TRUE(proposed.is_object()) << proposed.dump();
    EXPECT_EQ(proposed["preset"], c.preset);
    EXPECT_EQ(proposed["sure"], true);
    EXPECT_NE(proposed["why"].get<std::string>().find("主营业务收入"), std::string::npos) << proposed["why"];
    EXPECT_FALSE(proposed["title"].get<std::string>().empty());
  }
}

TEST_F(SheetCommands, RecognizeSheetOnARowsReadSoFarProposesNoBottomRows) {
  constexpr int kRows = 40'000;
  const auto path = write_long_xlsx("long", kRows);
  // Used twice on one handle, during the read and after it, so the two answers differ only by how
  // much has been read.
  const auto recognize = [&](const std::string& handle) {
    const auto reply = call(table_, sink_, "recognize_sheet",
                            Json{{"handle", handle}, {"sheetType", "科目余额表"}, {"style", "余额分借贷两列"}}.dump());
    EXPECT_TRUE(reply.accepted) << reply.text;
    return Json::parse(reply.text);
  };
  Json while_reading;
  const Json events = open(path, "Sheet1", "科目余额表", [&](const std::string& event, const Json& payload) {
    // Called from inside the event callback, so the read cannot have finished yet, and
    // recognize_sheet has to answer while the reader waits. The null check keeps the first answer
    // if the head is sent again.
    if (event == "sheet_opened" && while_reading.is_null()) while_reading = recognize(payload["handle"]);
  });
  ASSERT_FALSE(while_reading.is_null());
  EXPECT_EQ(while_reading["complete"], false);
  EXPECT_TRUE(while_reading["after_num"].is_null());
  EXPECT_EQ(while_reading["columns"].size(), 2U);
  // No header among these rows: nothing assigned, and the page is told.
  EXPECT_EQ(while_reading["headerRows"], Json::array());
  EXPECT_EQ(while_reading["messages"][0]["kind"], "error");
  // The handle from the first event is still good after the read, and the same request now sees
  // the whole sheet.
  const Json done = recognize(events[0]["payload"]["handle"]);
  EXPECT_EQ(done["complete"], true);
}

TEST_F(SheetCommands, RecognizeSheetRefusesWrongMembersAndClosedSheets) {
  const auto path = write_csv("codes", 3);
  const std::string handle = open(path, "codes")[0]["payload"]["handle"];
  // Two kinds of refusal are told apart by how the text starts: faulty members name the command,
  // while a well-formed request for a sheet that is not open gets the message meant for the page.
  const struct {
    std::string args;
    const char* refusal;  // the start of the reply's text
  } cases[] = {
      {Json{{"sheetType", "序时账"}, {"style", ""}}.dump(), "command recognize_sheet"},
      {Json{{"handle", handle}, {"style", ""}}.dump(), "command recognize_sheet"},
      {Json{{"handle", handle}, {"sheetType", "序时账"}}.dump(), "command recognize_sheet"},
      {Json{{"handle", handle}, {"sheetType", "总账"}, {"style", ""}}.dump(), "command recognize_sheet: unknown sheetType"},
      {Json{{"handle", 5}, {"sheetType", "序时账"}, {"style", ""}}.dump(), "command recognize_sheet"},
      {Json{{"handle", "h999"}, {"sheetType", "序时账"}, {"style", ""}}.dump(), "表格已关闭，请重新打开该文件。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto reply = call(table_, sink_, "recognize_sheet", c.args);
    EXPECT_FALSE(reply.accepted);
    // rfind with position 0 can match at the start only, which makes this a test for a prefix.
    EXPECT_EQ(reply.text.rfind(c.refusal, 0), 0U) << reply.text;
  }
  // The handle was good until now, so the refusal below comes from the release and not from a
  // handle never given.
  call(table_, sink_, "release_sheet", Json{{"handle", handle}}.dump());
  const auto released = call(table_, sink_, "recognize_sheet",
                             Json{{"handle", handle}, {"sheetType", "序时账"}, {"style", ""}}.dump());
  EXPECT_EQ(released.text, "表格已关闭，请重新打开该文件。");
}

TEST_F(SheetCommands, EventsEchoTheRequestId) {
  const auto path = write_csv("tagged", 2);
  // A sink of its own and a direct call, because open() has no way to pass a requestId.
  RecordingSink sink;
  call(table_, sink, "open_sheet",
       Json{{"path", path}, {"sheet", "tagged"}, {"sheetType", "科目余额表"}, {"requestId", "r7"}}.dump());
  // The head and the final progress event; both have to carry the id, so that a page can match
  // them to its request.
  ASSERT_EQ(sink.events().size(), 2U);
  for (const auto& event : sink.events()) EXPECT_EQ(Json::parse(event.payload_json)["requestId"], "r7");
}

}  // namespace
}  // namespace tabrivo::app
