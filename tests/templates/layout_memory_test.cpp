// The layout memory: which rows make a layout's key, finding it again in
// another export of the same layout, the file's bounds and its safety.
#include "templates/layout_memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "data_home.h"
#include "expect_display_error.h"
#include "private_folder.h"

namespace tabrivo::templates {
namespace {

using ::tabrivo::testing_support::PrivateFolder;
using ::tabrivo::testing_support::read_bytes;
using ::tabrivo::testing_support::write_bytes;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kBalance = "科目余额表";
constexpr const char* kJournal = "序时账";

// Seven header texts, which is why the journal tests pass 7 as the column count. The line below
// also has seven cells, the last one empty.
const std::vector<std::string> kJournalHeader = {"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"};
const std::vector<std::string> kJournalLine = {"2023-01-05", "记-1", "收款", "1001", "现金", "100", ""};

// A journal export: its title lines, then the header, then two lines.
Rows journal_export(const Rows& titles) {
  Rows rows = titles;
  rows.push_back(kJournalHeader);
  rows.push_back(kJournalLine);
  rows.push_back(kJournalLine);
  return rows;
}

// before_num is the number of rows above the first data row, so it is also that row's zero-based
// index. With the header directly above the data, the header is at before_num - 1. The remaining
// members are fixed, so that a lookup can be compared as a whole with what was remembered.
Json journal_mapping(std::size_t before_num) {
  return Json{{"columns_name", Json::array({{{"title", "记账时间"}, {"label", "必选"}},
                                            {{"title", "凭证编号"}, {"label", "必选"}},
                                            {{"title", "业务说明"}, {"label", "必选"}},
                                            {{"title", "科目编号"}, {"label", "必选"}},
                                            {{"title", "科目名称"}, {"label", "必选"}},
                                            {{"title", "借方发生额"}, {"label", "必选"}},
                                            {{"title", "贷方发生额"}, {"label", "必选"}}})},
              {"year", 2023},
              {"account_num", "1000"},
              {"account_name", "客商辅助"},
              {"before_num", before_num},
              {"after_num", 1},
              {"column_name", "摘要"},
              {"keywords", "合计"},
              {"borrow_direction", Json::array({"借", "贷"})},
              {"checkbox", false},
              {"steps", Json::array({{{"kind", "fillDown"}, {"column", 0}}})}};
}

// What a lookup hands back for a mapping remembered as `mapping`.
Json offered(Json mapping, std::size_t before_num) {
  // The lookup recomputes before_num for the rows it is given and leaves out the year, which
  // belongs to one export and not to the layout. All other members must come back unchanged.
  mapping["before_num"] = before_num;
  mapping.erase("year");
  return mapping;
}

TEST(LayoutKey, HeaderTextsLoseAllTheirWhiteSpace) {
  // The ideographic space (U+3000) and no-break space (U+00A0) count as white space, as do tabs
  // and line breaks. Spaces inside a text go as well, so "Debit amount" becomes "Debitamount" with
  // its case kept, and a text of nothing but spaces becomes empty.
  const std::pair<std::string, std::string> kCases[] = {
      {" 科目编码 ", "科目编码"},          {"科目 编码", "科目编码"},
      {"科目\u3000名称", "科目名称"},      {"借方\n金额\t", "借方金额"},
      {"\u00a0期初余额\u00a0", "期初余额"}, {" \t ", ""},
      {"", ""},                            {"Debit amount", "Debitamount"},
  };
  for (const auto& [text, key] : kCases) EXPECT_EQ(normalised_header_text(text), key) << text;
}

TEST(LayoutKey, HeaderRowsAreTheTextRowsAboveTheDataWithoutTitleLines) {
  // data_start is the zero-based index of the first data row, and gap is the number of blank rows
  // between header and data. A header of nullopt means that no key can be made from these rows.
  struct Case {
    const char* name;
    Rows head;
    std::size_t data_start;
    std::optional<Rows> header;
    std::size_t gap = 0;
  };
  // Both rows are needed to tell the columns apart: the lower one repeats 借方 and 贷方, and only the
  // upper one says which amount they belong to.
  const Rows kTwoRowHeader = {{"科目编码", "科目名称", "期初余额", "", "本期发生额"},
                              {"", "", "借方", "贷方", "借方", "贷方"}};
  const std::vector<std::string> kLine = {"1001", "现金", "1", "0", "2", "0"};
  // In the case with four text rows above the data, the topmost is dropped and the three nearest
  // the data remain. Empty cells at the end are trimmed but leading ones stay, since they hold the
  // column position: {"", "c", "d", "", ""} becomes {"", "c", "d"}. Two blank rows before the data
  // are accepted with a gap of 2, while three give no header.
  const Case kCases[] = {
      {"one header row under a title and a period line",
       {{"甲公司序时账"}, {"期间：2023年1月", "", "", "", "单位：元"}, kJournalHeader, kJournalLine},
       3,
       Rows{kJournalHeader}},
      {"spaces inside header texts and empty cells at the end go",
       {{"日 期", " 凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "", ""}, kJournalLine},
       1,
       Rows{kJournalHeader}},
      {"a two-row merged header is one layout",
       {{"科目余额表"}, kTwoRowHeader[0], kTwoRowHeader[1], kLine},
       3,
       kTwoRowHeader},
      {"a title line with two texts over a two-row header stays out",
       {{"编制单位：甲公司", "", "", "", "2023年"}, kTwoRowHeader[0], kTwoRowHeader[1], kLine},
       3,
       kTwoRowHeader},
      {"blank rows between header and data are skipped",
       {kJournalHeader, {}, {"", " "}, kJournalLine},
       3,
       Rows{kJournalHeader},
       2},
      {"at most three header rows",
       {{"a", "b", "", "", ""}, {"", "c", "d", "", ""}, {"", "", "e", "f", ""}, {"", "", "", "g", "h"}, {"1", "2"}},
       4,
       Rows{{"", "c", "d"}, {"", "", "e", "f"}, {"", "", "", "g", "h"}}},
      {"no rows above the data", {kJournalLine}, 0, std::nullopt},
      {"only blank rows above the data", {{}, {""}, kJournalLine}, 2, std::nullopt},
      {"more blank rows than are skipped", {kJournalHeader, {}, {}, {}, kJournalLine}, 4, std::nullopt},
      {"data start past the rows read", {kJournalHeader}, 3, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto block = header_above(c.head, c.data_start);
    // Must be an assertion that stops the test: the code below dereferences both optionals once
    // the block is known to exist.
    ASSERT_EQ(block.has_value(), c.header.has_value());
    if (!block) continue;
    EXPECT_EQ(block->rows, *c.header);
    EXPECT_EQ(block->gap, c.gap);
  }
}

TEST(LayoutMemory, AnotherExportOfTheLayoutFindsTheMappingWhereverItsHeaderIs) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  // Two title lines put the header at row 2 and the data at row 3, hence the mapping's 3.
  const Rows january = journal_export({{"甲公司序时账"}, {"2023年1月"}});
  ASSERT_TRUE(memory.remember(kJournal, january, 7, journal_mapping(3)));

  struct Case {
    const char* name;
    Rows head;
    std::size_t before_num;
  };
  // Each case moves the header by changing the lines above it. With three title lines the header
  // is at row 3, so before_num must come back as 4; without any it is at row 0 and before_num is
  // 1.
  const Case kCases[] = {
      {"same title lines", january, 3},
      {"other company and period", journal_export({{"乙公司序时账"}, {"2023年2月"}}), 3},
      {"one title line more", journal_export({{"乙公司序时账"}, {"2023年2月"}, {"单位：元"}}), 4},
      {"no title lines", journal_export({}), 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto found = memory.find(kJournal, c.head, 7);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->mapping, offered(journal_mapping(3), c.before_num));
    EXPECT_EQ(found->header_row, c.before_num - 1);
  }
}

TEST(LayoutMemory, NothingIsFoundForAnotherLayout) {
  const PrivateFolder folder;
  // The small head_rows limit lets a short fixture put its header out of reach: six title lines
  // push it to index 6, while only rows 0 to 5 are looked at.
  const LayoutMemory memory(folder.path(), LayoutLimits{.head_rows = 6});
  ASSERT_TRUE(memory.remember(kJournal, journal_export({{"甲公司序时账"}}), 7, journal_mapping(2)));

  // Each case differs from the remembered layout in one respect, so a match would show which part
  // of the key is ignored. Here just the third header text changes.
  Rows renamed = journal_export({});
  renamed[0][2] = "凭证摘要";
  Rows deep = journal_export({{"t"}, {"t"}, {"t"}, {"t"}, {"t"}, {"t"}});
  struct Case {
    const char* name;
    std::string sheet_type;
    Rows head;
    std::size_t columns;
  };
  const Case kCases[] = {
      {"another sheet type", kBalance, journal_export({}), 7},
      {"another column count", kJournal, journal_export({}), 8},
      {"another header text", kJournal, renamed, 7},
      {"the header below the rows looked at", kJournal, deep, 7},
      {"nothing read yet", kJournal, {}, 7},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(memory.find(c.sheet_type, c.head, c.columns).has_value()) << c.name;
  }
}

TEST(LayoutMemory, TheMostSpecificThenTheLatestLayoutWinsAmongThoseThatFit) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  // This header equals the lower row of the two-row header below, so both layouts fit the two-row
  // export and the lookup has to choose between them.
  const Rows one_row = {{"", "", "借方", "贷方"}, {"1001", "现金", "1", "2"}};
  const Rows two_rows = {{"科目编码", "科目名称", "发生额", ""}, {"", "", "借方", "贷方"}, {"1001", "现金", "1", "2"}};
  auto mapping = [](const char* tag) { return Json{{"before_num", 0}, {"keywords", tag}}; };
  auto remembered = [&](const Rows& rows, const char* tag) {
    Json m = mapping(tag);
    // Each fixture ends in one data line, so everything before it is header: before_num is 2 for
    // two_rows and 1 for one_row.
    m["before_num"] = rows.size() - 1;
    return memory.remember(kBalance, rows, 4, m);
  };
  ASSERT_TRUE(remembered(two_rows, "two rows"));
  ASSERT_TRUE(remembered(one_row, "one row, older"));
  ASSERT_TRUE(remembered(one_row, "one row, newer"));  // the same layout: replaces the older

  // The two-row layout wins although the one-row layouts were remembered later: header size counts
  // before recency.
  EXPECT_EQ(memory.find(kBalance, two_rows, 4)->mapping["keywords"], "two rows");
  EXPECT_EQ(memory.find(kBalance, one_row, 4)->mapping["keywords"], "one row, newer");
  // The optional predicate refuses candidates by their mapping. A refusal moves the search on to
  // the next fitting layout, and nothing is found once all are refused.
  const auto skip_two_rows = [](const Json& m) { return m["keywords"] != "two rows"; };
  EXPECT_EQ(memory.find(kBalance, two_rows, 4, skip_two_rows)->mapping["keywords"], "one row, newer");
  EXPECT_FALSE(memory.find(kBalance, two_rows, 4, [](const Json&) { return false; }).has_value());
  // Three calls leave two entries, because the second one-row mapping took the place of the first.
  EXPECT_EQ(Json::parse(read_bytes(memory.path()))["layouts"].size(), 2U);
}

TEST(LayoutMemory, RemembersNothingWithoutAHeaderOrForAnEntryTooBig) {
  const PrivateFolder folder;
  // Limits are lowered so that small inputs exceed them. The keywords text of 4096 characters is
  // by itself larger than the 2048 bytes allowed for an entry.
  const LayoutMemory memory(folder.path(), LayoutLimits{.entry_bytes = 2048, .head_rows = 3});
  Json huge = journal_mapping(1);
  huge["keywords"] = std::string(4096, 'x');
  Json no_start = journal_mapping(1);
  no_start["before_num"] = nullptr;
  struct Case {
    const char* name;
    Rows head;
    Json mapping;
  };
  // With before_num 0 there is no row above the data to take a header from, and a null gives no
  // start at all. With three title lines the header is at index 3, just past the rows 0 to 2 that
  // are looked at.
  const Case kCases[] = {
      {"data from the first row", journal_export({}), journal_mapping(0)},
      {"no data start", journal_export({}), no_start},
      {"data start below the rows looked at", journal_export({{"t"}, {"t"}, {"t"}}), journal_mapping(4)},
      {"entry too big", journal_export({}), huge},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(memory.remember(kJournal, c.head, 7, c.mapping)) << c.name;
  }
  // A refused mapping returns false without creating the file. The accepted one that follows shows
  // that these limits still admit an ordinary entry.
  EXPECT_FALSE(std::filesystem::exists(memory.path()));
  EXPECT_TRUE(memory.remember(kJournal, journal_export({}), 7, journal_mapping(1)));
}

TEST(LayoutMemory, KeepsTheMostRecentlyConfirmedLayouts) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path(), LayoutLimits{.layouts = 3});
  auto layout = [](const std::string& name) { return Rows{{name, "名称"}, {"1001", "现金"}}; };
  // The lambda must return void for ASSERT_TRUE to compile inside it. A failure leaves only the
  // lambda, not the test.
  auto remember = [&](const std::string& name) {
    Json mapping{{"before_num", 1}, {"keywords", name}};
    ASSERT_TRUE(memory.remember(kBalance, layout(name), 2, mapping));
  };
  // The order of calls decides who is dropped: after A, B, C and A again, the oldest is B, so
  // adding D as a fourth layout removes B and keeps C.
  for (const char* name : {"A", "B", "C"}) remember(name);
  remember("A");  // confirmed again: now the most recent
  remember("D");  // one too many: B, the least recently confirmed, goes
  for (const auto& [name, kept] : {std::pair{"A", true}, {"B", false}, {"C", true}, {"D", true}}) {
    EXPECT_EQ(memory.find(kBalance, layout(name), 2).has_value(), kept) << name;
  }
  EXPECT_EQ(Json::parse(read_bytes(memory.path()))["layouts"].size(), 3U);
}

TEST(LayoutMemory, HandEditedEntriesThatDoNotReadAreSkipped) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  ASSERT_TRUE(memory.remember(kJournal, journal_export({}), 7, journal_mapping(1)));
  Json content = Json::parse(read_bytes(memory.path()));
  const Json good = content["layouts"][0];
  // Copies the valid entry and spoils a single member, so each entry fails for one known reason.
  auto broken = [&](const char* member, Json value) {
    Json entry = good;
    entry[member] = std::move(value);
    return entry;
  };
  // The bad entries are a bare number, a header that is a text, a header cell that is a number, a
  // negative column count, a gap given as text and a mapping that is an array. A reader that
  // assumed the types would throw on them instead of passing over them.
  content["layouts"] = Json::array({3, broken("header", "日期"), broken("header", Json::array({Json::array({1})})),
                                     broken("columns", -7), broken("gap", "0"), broken("mapping", Json::array())});
  write_bytes(memory.path(), content.dump());
  EXPECT_FALSE(memory.find(kJournal, journal_export({}), 7).has_value());
  // Here the list itself has the wrong type, an object in place of an array, and the lookup treats
  // it as holding no layouts.
  write_bytes(memory.path(), R"({"layouts":{}})");
  EXPECT_FALSE(memory.find(kJournal, journal_export({}), 7).has_value());
  // Remembering again drops what is not an entry and keeps the rest.
  ASSERT_TRUE(memory.remember(kJournal, journal_export({}), 7, journal_mapping(1)));
  EXPECT_TRUE(memory.find(kJournal, journal_export({}), 7).has_value());
}

TEST(LayoutMemory, AFileThatIsNotJsonIsKeptAsBackupBeforeItIsReplaced) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  // Cut-off text does not parse. A lookup takes that as nothing remembered, and only remember()
  // moves on to replace the file, so the old bytes must be in the backup by the time it returns.
  write_bytes(memory.path(), "{\"layouts\": [ cut off");
  EXPECT_FALSE(memory.find(kJournal, journal_export({}), 7).has_value());
  ASSERT_TRUE(memory.remember(kJournal, journal_export({}), 7, journal_mapping(1)));
  EXPECT_EQ(read_bytes(memory.backup_path()), "{\"layouts\": [ cut off");
  EXPECT_TRUE(memory.find(kJournal, journal_export({}), 7).has_value());
}

TEST(LayoutMemory, JsonOtherThanAnObjectIsNeitherReadNorReplaced) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  // This text parses, unlike a cut-off file, so it takes another path: the lookup finds nothing,
  // but remember() reports an error naming the file and makes the user decide.
  write_bytes(memory.path(), "[1]");
  EXPECT_FALSE(memory.find(kJournal, journal_export({}), 7).has_value());
  EXPECT_DISPLAY_ERROR(memory.remember(kJournal, journal_export({}), 7, journal_mapping(1)),
                       "记住映射设置失败：格式记录文件内容不是有效的设置，请修复或删除文件 " + memory.path().string());
  EXPECT_EQ(read_bytes(memory.path()), "[1]");
}

TEST(LayoutMemory, ALinkInPlaceOfTheFileIsNeitherFollowedNorWrittenThrough) {
  const PrivateFolder folder;
  // The memory under test sits in a subfolder and the other one in its parent, so each has its own
  // file and one can be linked to the other.
  const LayoutMemory memory(folder.path() / "data");
  std::filesystem::create_directory(folder.path() / "data");
  // A layout file elsewhere that would match.
  const LayoutMemory elsewhere(folder.path());
  ASSERT_TRUE(elsewhere.remember(kJournal, journal_export({}), 7, journal_mapping(1)));
  // The bytes are kept for comparison, since a write through the link would alter this file and
  // leave the link itself looking untouched.
  const std::string target = read_bytes(elsewhere.path());
  std::filesystem::create_symlink(elsewhere.path(), memory.path());

  // The linked file holds a matching layout, so an empty result can only mean that the link was
  // not followed.
  EXPECT_FALSE(memory.find(kJournal, journal_export({}), 7).has_value());
  EXPECT_THROW(memory.remember(kJournal, journal_export({}), 7, journal_mapping(2)), common::DisplayError);
  // Still being a link shows that the refused write did not replace it with a regular file either.
  EXPECT_TRUE(std::filesystem::is_symlink(memory.path()));
  EXPECT_EQ(read_bytes(elsewhere.path()), target);
}

TEST(LayoutMemory, ConcurrentConfirmationsKeepEveryLayout) {
  const PrivateFolder folder;
  const LayoutMemory memory(folder.path());
  // The number goes into the header text, which makes each layout a separate entry and not a
  // replacement of another.
  auto layout = [](int n) { return Rows{{"列" + std::to_string(n), "名称"}, {"1001", "现金"}}; };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run. Thread t remembers
    // numbers t * 10 to t * 10 + 9, so the four threads cover 0 to 39 without overlap.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) memory.remember(kBalance, layout(t * 10 + i), 2, Json{{"before_num", 1}});
    });
  }
  // Joining first makes sure that all writes are done before the lookups. If two threads read the
  // file, each added a layout and wrote it back, one of the layouts would be lost and its number
  // reported here.
  for (auto& thread : threads) thread.join();
  for (int n = 0; n < 40; ++n) EXPECT_TRUE(memory.find(kBalance, layout(n), 2).has_value()) << n;
}

// The function the batch conversion and the pages call: the data folder's
// memory, and only mappings whose fields the page offers under the style.
TEST(RememberedMapping, OnlyAMappingWhoseFieldsThePageOffersIsFound) {
  // Declared first, so that it is in place before any call below reaches for the data folder.
  const testing_support::ScopedDataHome data_home;
  // One title line and the header precede the data, so it starts at row 2, the value given to
  // journal_mapping below.
  const Json head = Json::array({Json::array({"甲公司"}), kJournalHeader, kJournalLine});
  EXPECT_FALSE(find_remembered_mapping(kJournal, "", head, 7).has_value());

  const auto memory = LayoutMemory::in_data_folder();
  // Stored through the memory directly and then read through find_remembered_mapping, which shows
  // that both use the same file.
  ASSERT_TRUE(memory.remember(kJournal, head_rows_of_grid(head, 10), 7, journal_mapping(2)));
  const auto found = find_remembered_mapping(kJournal, "", head, 7);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->mapping, offered(journal_mapping(2), 2));

  // The rows are the same as before, so this mapping replaces the good one under the same key.
  // With only a field the page does not offer left to find, the lookup must come back empty.
  Json unknown_field = journal_mapping(2);
  unknown_field["columns_name"][2]["title"] = "期末余额";
  ASSERT_TRUE(memory.remember(kJournal, head_rows_of_grid(head, 10), 7, unknown_field));
  EXPECT_FALSE(find_remembered_mapping(kJournal, "", head, 7).has_value());
  // An unknown sheet type gives no mapping rather than an error.
  EXPECT_FALSE(find_remembered_mapping("不是表类型", "", head, 7).has_value());
}

TEST(RememberedMapping, GridCellsBecomeTheirTexts) {
  // Numbers and booleans become their JSON text and null becomes an empty cell. An entry that is
  // not a row turns into an empty row instead of being dropped, so that later rows keep their
  // index. Spaces are kept here, as " a " shows.
  const Json grid = Json::parse(R"([["科目编码", 2023, null, 1.5, true], "not a row", [" a "]])");
  EXPECT_EQ(head_rows_of_grid(grid, 5), (Rows{{"科目编码", "2023", "", "1.5", "true"}, {}, {" a "}}));
  // The second argument caps the rows taken, and a grid that is not an array gives none.
  EXPECT_EQ(head_rows_of_grid(grid, 1).size(), 1U);
  EXPECT_TRUE(head_rows_of_grid(Json::object(), 5).empty());
}

}  // namespace
}  // namespace tabrivo::templates
