// The generation run on a store filled by hand: the completeness check, the
// events in order, output names, sheet splits at small limits, the error
// summary, the auxiliary detail match and failed saves.
#include "generation_run_fixtures.h"

#include <fstream>

namespace tabrivo::generation {
namespace {

using namespace testing;  // NOLINT: the run fixtures
using table::Column;
using Floats = std::vector<std::optional<double>>;

// Each case stores some of the four tables and expects the others to be named in a fixed order,
// joined by "、" with "和" before the last, as in "A、B和C". The last case lacks three tables but
// names only the journal, because having neither auxiliary table is allowed.
TEST_F(GenerationRun, CompletenessFailuresNameTheMissingTables) {
  struct Case {
    bool balance, journal, aux_balance, aux_detail;
    std::string missing;
  };
  const std::vector<Case> cases = {
      {false, true, true, true, "科目余额表"},
      {true, false, true, true, "序时账"},
      {true, true, false, true, "辅助科目余额表"},
      {true, true, true, false, "辅助明细账"},
      {false, false, true, true, "科目余额表和序时账"},
      {false, true, false, true, "科目余额表和辅助科目余额表"},
      {false, true, true, false, "科目余额表和辅助明细账"},
      {true, false, false, true, "序时账和辅助科目余额表"},
      {true, false, true, false, "序时账和辅助明细账"},
      {false, false, false, true, "科目余额表、序时账和辅助科目余额表"},
      {false, false, true, false, "科目余额表、序时账和辅助明细账"},
      // Nothing to merge into voucher sheets: named instead of failing later.
      {true, false, false, false, "序时账"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // All cases share one store, so tables left from the previous case would count as present in
    // this one.
    store_.clear_all();
    if (c.balance) store_.store_balance(balance_table());
    if (c.journal) store_.store_journal("j.xls", journal_table({{"1", 1}}));
    if (c.aux_balance) store_.store_aux_balance("a.xls", aux_balance_table({"1122"}));
    if (c.aux_detail) store_.store_aux_detail("d.xls", aux_detail_table({"k1-1"}));
    const auto events = run();
    // Exactly two events show that the run stops at the check and does not begin any sheet.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0], (Event{RunEvent::Progress, "请稍后…………正在检查所需数据的完整性…………"}));
    EXPECT_EQ(events[1], (Event{RunEvent::Error, "缺少" + c.missing + kMissingTail}));
  }
  EXPECT_TRUE(output_files().empty());
}

// With no table at all the completeness check does not complain, and the run goes on until it
// needs the balance table. By then the template has already been written to the temporary folder
// and it stays there, while no output file exists.
TEST_F(GenerationRun, EmptyStorePassesTheCheckAndStopsWithoutBalance) {
  const auto events = run();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[1].text, "请稍后…………正在生成“科目余额表-1”数据表…………");
  EXPECT_EQ(events[2], (Event{RunEvent::Error, "获取科目余额表的数据失败，请确认是否正确设置完成对应关系。"}));
  EXPECT_TRUE(output_files().empty());
  EXPECT_TRUE(std::filesystem::exists(temp_.path() / "template.xlsx"));
}

TEST_F(GenerationRun, UnknownStyleHasNoTemplate) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  // The style text ends in a space. The tables are complete, so the run gets past the check and
  // fails only when it looks for the template of this style.
  const auto events = run("余额分借贷两列 ");
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[2], (Event{RunEvent::Error, "释放模板文件错误了，请确认保存位置是否正确。"}));
}

TEST_F(GenerationRun, UnwritableTemplateFolderIsReported) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  // The folder is deliberately not created, so writing the template into it must fail.
  options_.temp_directory = dir_.path() / "no-such-folder";
  const auto events = run();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[2], (Event{RunEvent::Error, "创建模板文件失败！"}));
}

// The template path starts out as a symbolic link to a file elsewhere. Opening that path for
// writing would follow the link and overwrite its target, so the test checks both that the target
// keeps its content and that the path is no longer a link.
TEST_F(GenerationRun, ALinkPlantedAsTheTemplateFileIsReplacedNotWrittenThrough) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  const std::filesystem::path victim = dir_.path() / "victim.txt";
  // The stream is a temporary, closed at the end of this statement, so "kept" is on disk before
  // the run starts.
  std::ofstream(victim) << "kept";
  std::filesystem::create_directory(dir_.path() / "work");
  std::filesystem::create_symlink(victim, dir_.path() / "work" / "template.xlsx");
  options_.temp_directory = dir_.path() / "work";
  const auto events = run();
  EXPECT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
  std::ifstream input(victim);
  // Stream buffer iterators read the whole file including white space, so added characters would
  // also make the comparison fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.path() / "work" / "template.xlsx"));
}

// Voucher 2 is stored first and the lines of voucher 1 come as 10, 2, 1, so neither storing order
// nor row order gives the expected sheet. The run has to stack both journals and sort them.
TEST_F(GenerationRun, BalanceAndJournalGiveOneFileWithFourSheets) {
  store_.store_balance(balance_table(2));
  store_.store_journal("b.xls", journal_table({{"2", 1}}));
  store_.store_journal("a.xls", journal_table({{"1", 10}, {"1", 2}, {"1", 1}}));
  const auto events = run();
  const std::vector<std::string> expected_progress = {
      "请稍后…………正在检查所需数据的完整性…………",
      "请稍后…………正在生成“科目余额表-1”数据表…………",
      "请稍后…………“科目余额表-1”数据表生成完成…………",
      "请稍后…………正在准备序时账数据…………",
      "请稍后…………正在生成“凭证表-1”数据表…………",
      "请稍后…………“凭证表-1”数据表生成完成…………",
      "1/1 文件创建全部完成，正在清理缓存，请稍后…………",
  };
  // The whole list is compared, so a message that is missing, added or moved fails the test.
  EXPECT_EQ(progress_texts(events), expected_progress);
  EXPECT_EQ(events.back(), (Event{RunEvent::CleanFinish, "生成前端数据完成，文件储存在：前端数据-*.xlsx"}));
  // The workbook and the check report beside it.
  EXPECT_EQ(output_files(), (std::vector<std::string>{"前端数据-1.xlsx", "前端数据-检查报告.html"}));

  const auto book = output(1);
  EXPECT_EQ(book.sheet_names(),
            (std::vector<std::string>{"科目余额表-1", "凭证表-1", "核算项目余额表-1", "核算项目明细表-1"}));
  // Lines sorted by voucher, then by line number as a number.
  EXPECT_EQ(text_at(book, "凭证表-1", "G5"), "1");
  // Sorted as text, "10" would come before "2" and stand in this row.
  EXPECT_EQ(text_at(book, "凭证表-1", "G6"), "2");
  EXPECT_EQ(text_at(book, "凭证表-1", "G7"), "10");
  EXPECT_EQ(text_at(book, "凭证表-1", "F8"), "2");
  // Column A numbers the lines across the merged journal: row 8 holds the fourth line, which is
  // the single line of voucher 2 from the other file.
  EXPECT_EQ(text_at(book, "凭证表-1", "A8"), "4");
  // Without auxiliary tables their sheets are still created, but hold only the four heading rows.
  EXPECT_EQ(book.sheet("核算项目余额表-1").last_row(), 4U);
  const auto formula = book.sheet("凭证表-1").cell(5, 13);
  ASSERT_TRUE(formula.has_value());
  // One file: the lookups stay inside it.
  EXPECT_NE(std::string(formula->formula).find("INDEX('科目余额表-1'!C:C"), std::string::npos);
}

// Sheet names per output file and the first and last running numbers, with a
// sheet limit of 4 rows and 3 voucher sheets per file.
TEST_F(GenerationRun, VoucherSheetsSplitAtTheRowLimit) {
  // A small limit reaches the split with a few lines. The sheet count is lines / 4 + 1, so 4 lines
  // already give a second, empty sheet, and 12 lines give four. The fourth no longer fits into the
  // first file and opens a second one, where the auxiliary sheets follow it.
  options_.rows_per_sheet = 4;
  struct Case {
    std::size_t lines;
    std::vector<std::vector<std::string>> files;
  };
  const std::vector<std::string> aux = {"核算项目余额表-1", "核算项目明细表-1"};
  const std::vector<Case> cases = {
      {3, {{"科目余额表-1", "凭证表-1", aux[0], aux[1]}}},
      {4, {{"科目余额表-1", "凭证表-1", "凭证表-2", aux[0], aux[1]}}},
      {5, {{"科目余额表-1", "凭证表-1", "凭证表-2", aux[0], aux[1]}}},
      {9, {{"科目余额表-1", "凭证表-1", "凭证表-2", "凭证表-3", aux[0], aux[1]}}},
      {12, {{"科目余额表-1", "凭证表-1", "凭证表-2", "凭证表-3"}, {"凭证表-4", aux[0], aux[1]}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // A file left by the previous case would be counted below, so the folder is emptied first.
    for (const auto& name : output_files()) std::filesystem::remove(dir_.path() / name);
    store_.clear_all();
    store_.store_balance(balance_table());
    store_.store_journal("j.xls", long_journal(c.lines));
    const auto events = run();
    ASSERT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
    ASSERT_EQ(output_files().size(), c.files.size() + 1);  // and the check report
    for (std::size_t n = 1; n <= c.files.size(); ++n) {
      EXPECT_EQ(output(n).sheet_names(), c.files[n - 1]) << "file " << n;
    }
    const auto last = output(c.files.size());
    // The same rule as in the run: 9 lines give 9 / 4 + 1 = 3 sheets. An exact multiple gives one
    // sheet more than its data needs, so 12 lines give 4.
    const std::size_t sheets = c.lines / 4 + 1;
    const std::string last_sheet = fmt::format("凭证表-{}", sheets);
    const std::size_t on_last = c.lines % 4;
    // Four heading rows plus the lines on this sheet. With 9 lines one is left for sheet 3, so its
    // last row is 5; with 12 lines none is left and it is 4.
    EXPECT_EQ(last.sheet(last_sheet).last_row(), 4 + on_last);
    // An empty last sheet has no running numbers to check.
    if (on_last > 0) {
      EXPECT_EQ(text_at(last, last_sheet, fmt::format("A{}", 4 + on_last)), std::to_string(c.lines));
      // Running numbers continue across sheets and files. For 9 lines the third sheet starts at (3
      // - 1) * 4 + 1 = 9, which is also its last number.
      EXPECT_EQ(text_at(last, last_sheet, "A5"), std::to_string((sheets - 1) * 4 + 1));
    }
  }
}

// 12 lines make four voucher sheets and so two files. The finishing event is of another kind and
// is filtered out, so the last three progress texts are the start and end of the first save and
// the closing message.
TEST_F(GenerationRun, TwoFilesReportEachSaveInOrder) {
  options_.rows_per_sheet = 4;
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", long_journal(12));
  const auto progress = progress_texts(run());
  const std::vector<std::string> tail(progress.end() - 3, progress.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"数据写入完成，正在保存文件前端数据-1, 1/2，请稍后…………",
                                            "文件：前端数据-1, 1/2创建完成",
                                            "2/2 文件创建全部完成，正在清理缓存，请稍后…………"}));
}

// Nine journal lines fill three voucher sheets, which fit into the first file. Nine detail lines
// also need three sheets: two go into the first file and the third gets a second file to itself.
TEST_F(GenerationRun, AuxiliarySheetsGoTwoPerFileAndDetailFilesAreAllSaved) {
  options_.rows_per_sheet = 4;
  store_.store_balance(balance_table());
  std::vector<Line> lines;
  std::vector<std::string> keys;
  for (int i = 1; i <= 9; ++i) {
    lines.push_back({"000001", i});
    // Spells the key as journal_table does for the line added above, so each detail line finds
    // exactly one journal line and the run ends without a warning.
    keys.push_back("k000001-" + std::to_string(i));
  }
  store_.store_journal("j.xls", journal_table(lines));
  store_.store_aux_balance("a.xls", aux_balance_table({"1122"}));
  store_.store_aux_detail("d.xls", aux_detail_table(keys));
  const auto events = run();
  ASSERT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
  ASSERT_EQ(output_files(), (std::vector<std::string>{"前端数据-1.xlsx", "前端数据-2.xlsx", "前端数据-检查报告.html"}));
  EXPECT_EQ(output(1).sheet_names(),
            (std::vector<std::string>{"科目余额表-1", "凭证表-1", "凭证表-2", "凭证表-3", "核算项目余额表-1",
                                      "核算项目明细表-1", "核算项目明细表-2"}));
  const auto second = output(2);
  EXPECT_EQ(second.sheet_names(), std::vector<std::string>{"核算项目明细表-3"});
  EXPECT_EQ(text_at(second, "核算项目明细表-3", "A5"), "9");
  EXPECT_EQ(text_at(second, "核算项目明细表-3", "G5"), "9");
  const auto progress = progress_texts(events);
  // The last progress text is the closing message; the one before it must be the save of file 2, a
  // file that holds detail sheets only.
  EXPECT_EQ(progress[progress.size() - 2], "文件：前端数据-2, 2/2创建完成");
}

// Four rows are marked, but the summary lists the first three and then gives the total:
// "第5、7、9...共4行".
TEST_F(GenerationRun, ErrorSummaryListsRowsPerSheet) {
  store_.store_balance(balance_table(7, true));  // rows 5, 7, 9, 11 marked
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  const auto events = run();
  EXPECT_EQ(events.back(), (Event{RunEvent::WarningFinish,
                                  "生成前端数据完成，但数据有错误：科目余额表-1的第5、7、9...共4行。，请检查标红的单元格，"
                                  "确保源数据无问题后，将错误反馈给作者"}));
}

// Two marked rows are below the point where the list is shortened, so both are named and no total
// follows. Parts for different sheets are joined by "。", and the last part has none before the
// closing comma.
TEST_F(GenerationRun, AuxSummaryEndsWithoutFullStopForFewRows) {
  store_.store_balance(balance_table(3, true));  // rows 5 and 7
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  Table aux = aux_balance_table({"1122"});
  // The auxiliary table has one row, so the replacement column has one empty value, and that row
  // is sheet row 5.
  aux.replace_column(Column::floats("期末数", Floats{std::nullopt}));
  store_.store_aux_balance("a.xls", aux);
  store_.store_aux_detail("d.xls", aux_detail_table({"k1-1"}));
  const auto events = run();
  EXPECT_EQ(events.back().text,
            "生成前端数据完成，但数据有错误：科目余额表-1的第5、7行。核算项目余额表-1的第5行，请检查标红的单元格，"
            "确保源数据无问题后，将错误反馈给作者");
}

// Matching keeps a detail line once for each journal line with its key. A line without a partner
// disappears and a line with two partners is doubled; both change the number of lines, and both
// must end in a warning.
TEST_F(GenerationRun, DetailLinesWithoutOrRepeatedJournalLinesAreReported) {
  store_.store_balance(balance_table());
  // Key k1-1 occurs twice in the journal (two files), k9-9 not at all.
  store_.store_journal("j1.xls", journal_table({{"1", 1}, {"1", 2}}));
  store_.store_journal("j2.xls", journal_table({{"1", 1}}));
  store_.store_aux_balance("a.xls", aux_balance_table({"1122"}));
  store_.store_aux_detail("d.xls", aux_detail_table({"k1-2", "k9-9"}));
  const auto events = run();
  const auto progress = progress_texts(events);
  EXPECT_NE(std::find(progress.begin(), progress.end(),
                      "辅助明细账中的凭证编号与序时账中的凭证编号无法对应，请核查辅助明细账是否存在重复或错误项"),
            progress.end());
  EXPECT_EQ(events.back(),
            (Event{RunEvent::WarningFinish,
                   "生成前端数据完成，但数据有错误：辅助明细账有凭证不在序时账中，已剔除，请核实源数据。，"
                   "请检查标红的单元格，确保源数据无问题后，将错误反馈给作者"}));
  const auto book = output(1);
  // Of two detail lines only k1-2 has a journal line, so one data row remains, at row 5.
  EXPECT_EQ(book.sheet("核算项目明细表-1").last_row(), 5U);
  EXPECT_EQ(text_at(book, "核算项目明细表-1", "G5"), "2");

  // A repeated key: one detail line becomes two.
  store_.clear_all();
  store_.store_balance(balance_table());
  store_.store_journal("j1.xls", journal_table({{"1", 1}}));
  store_.store_journal("j2.xls", journal_table({{"1", 1}}));
  store_.store_aux_balance("a.xls", aux_balance_table({"1122"}));
  store_.store_aux_detail("d.xls", aux_detail_table({"k1-1"}));
  // The output name is the same as in the first part, so this run replaces that workbook and
  // output(1) below reads the new one.
  EXPECT_EQ(run().back().kind, RunEvent::WarningFinish);
  EXPECT_EQ(output(1).sheet("核算项目明细表-1").last_row(), 6U);
}

// With one auxiliary balance table, 1002 and its sub-account 100201 are both kept, giving rows 5
// and 6. Once a second table is stored, 1002 is dropped because 100201 lies below it.
TEST_F(GenerationRun, LeafFilterAppliesOnlyToSeveralAuxBalanceTables) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  store_.store_aux_detail("d.xls", aux_detail_table({"k1-1"}));
  store_.store_aux_balance("a.xls", aux_balance_table({"1002", "100201"}));
  EXPECT_EQ(run().back().kind, RunEvent::CleanFinish);
  EXPECT_EQ(output(1).sheet("核算项目余额表-1").last_row(), 6U);

  // Added beside a.xls without clearing the store, so this run merges two tables.
  store_.store_aux_balance("b.xls", aux_balance_table({"2001"}));
  EXPECT_EQ(run().back().kind, RunEvent::CleanFinish);
  const auto book = output(1);
  // 100201 and 2001 also make two rows, the same count as before the filter, so only the codes
  // checked next show that 1002 is gone.
  EXPECT_EQ(book.sheet("核算项目余额表-1").last_row(), 6U);
  EXPECT_EQ(text_at(book, "核算项目余额表-1", "A5"), "100201");
  EXPECT_EQ(text_at(book, "核算项目余额表-1", "A6"), "2001");
}

// At one row per sheet, 255 lines need 255 / 1 + 1 = 256 sheets, the smallest count over the limit
// of 255. The run must end with an error that states both numbers.
TEST_F(GenerationRun, TooManySheetsEndWithAClearError) {
  options_.rows_per_sheet = 1;
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", long_journal(255));
  const auto events = run();
  EXPECT_EQ(events.back(), (Event{RunEvent::Error,
                                  "序时账的数据行数过多，需要256个工作表，超过了一个导入工作簿能容纳的255个，无法生成。"}));
}

TEST_F(GenerationRun, FailedSaveEndsWithWriteErrorNamingTheFile) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  // Only the subfolder is missing; the template folder is fine, so the run gets as far as saving.
  // The message names the numbered file, not the pattern passed here.
  const auto events = run(domain::kStyleSigned, "missing-folder/前端数据.xlsx");
  const auto missing = (dir_.path() / "missing-folder").string();
  EXPECT_EQ(events.back(), (Event{RunEvent::Error, "文件“前端数据-1.xlsx”保存失败：保存位置“" + missing +
                                                       "”不存在，请重新选择保存位置。"}));
}

// 12 lines give two files. File 1 is saved in the background while the run goes on with file 2, so
// its failure becomes known late and must still replace the success message at the end.
TEST_F(GenerationRun, FailedBackgroundSaveIsNotReportedAsFinished) {
  options_.rows_per_sheet = 4;
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", long_journal(12));
  // A folder in the place of file 1: its background save cannot land.
  std::filesystem::create_directory(dir_.path() / "前端数据-1.xlsx");
  const auto events = run();
  EXPECT_EQ(events.back(),
            (Event{RunEvent::Error, "文件“前端数据-1.xlsx”保存失败：请确认保存位置可以写入，且文件没有被其他程序打开。"}));
  const auto progress = progress_texts(events);
  // The text announcing that file 1 was created must not appear at any point, not just be followed
  // by the error.
  EXPECT_EQ(std::find(progress.begin(), progress.end(), "文件：前端数据-1, 1/2创建完成"), progress.end());
  // The file that could be written stays.
  EXPECT_EQ(output(2).sheet_names(), (std::vector<std::string>{"凭证表-4", "核算项目余额表-1", "核算项目明细表-1"}));
}

TEST_F(GenerationRun, LocksAreReleasedWhenTheRunEnds) {
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table({{"1", 1}}));
  // The events do not matter here; only the locks taken inside run() do, and they must be gone
  // when it returns.
  run();
  store_.clear_all();  // would deadlock if a cell stayed locked
  EXPECT_FALSE(store_.balance().has_value());
}

}  // namespace
}  // namespace tabrivo::generation
