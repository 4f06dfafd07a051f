/*
 * Tests the merging of journals and the matching of auxiliary detail lines directly on table maps,
 * without a store, templates or output files. Merging yields a sorted row order over the journal
 * tables, and matching then looks up each detail line in that merged journal by its comparison
 * key. Results are read through row views, in which a position must first be translated to a row
 * of the underlying column. A merged single journal refers to the stored table itself, so the map
 * has to outlive the result.
 */
#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "generation/generation_tables.h"
#include "generation_run_fixtures.h"

namespace tabrivo::generation {
namespace {

using testing::aux_detail_table;
using testing::journal_table;

// Reads integer column k in the view's order. Row i of the view is row source_row(i) of the
// column; indexing the column with i directly would return the unsorted values.
std::vector<std::int32_t> numbers_of(const SheetRows& rows, std::size_t k) {
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < rows.row_count(); ++i) out.push_back(rows.column(k).int_at(rows.source_row(i)));
  return out;
}

std::vector<std::string> texts_of(const SheetRows& rows, std::size_t k) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < rows.row_count(); ++i) out.emplace_back(rows.column(k).text_at(rows.source_row(i)));
  return out;
}

constexpr std::size_t kVoucher = 4;  // 凭证编号 among the ten voucher columns
constexpr std::size_t kNumber = 5;   // 编号

// Pins down that a single journal is not duplicated: the columns are compared by address, not by
// content. Only the row order is new.
TEST(MergedJournal, OneTableIsReadWhereTheStoreKeepsIt) {
  store::TableMap journals;
  journals.emplace("j.xls", journal_table({{"2", 1}, {"1", 10}, {"1", 2}}));
  const MergedJournal merged = merge_journal(journals);
  const SheetRows lines = merged.lines();
  // The voucher columns are the stored table's own, not a copy.
  const table::Table& stored = journals.begin()->second;
  EXPECT_EQ(&lines.column(0), &stored.column("记账时间"));
  EXPECT_EQ(&lines.column(kNumber), &stored.column("编号"));
  EXPECT_EQ(lines.column_count(), 10U);
  // Line 2 before line 10 although "10" < "2" as text.
  EXPECT_EQ(texts_of(lines, kVoucher), (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(numbers_of(lines, kNumber), (std::vector<std::int32_t>{2, 10, 1}));
}

TEST(MergedJournal, SeveralTablesAreStackedInMapOrderAndSortedTogether) {
  store::TableMap journals;
  journals.emplace("b.xls", journal_table({{"2", 1}, {"1", 1}}));
  journals.emplace("a.xls", journal_table({{"1", 3}, {"1", 1}}));
  const MergedJournal merged = merge_journal(journals);
  const SheetRows lines = merged.lines();
  // Equal keys keep the stacking order: a.xls's line 1 before b.xls's.
  EXPECT_EQ(texts_of(lines, kVoucher), (std::vector<std::string>{"1", "1", "1", "2"}));
  EXPECT_EQ(numbers_of(lines, kNumber), (std::vector<std::int32_t>{1, 1, 3, 1}));
  EXPECT_EQ(merged.order()[0], 1U);  // a.xls is stacked first
  EXPECT_EQ(merged.order()[1], 3U);
}

TEST(MergedJournal, AMissingColumnIsNamed) {
  store::TableMap journals;
  table::Table journal = journal_table({{"1", 1}});
  journal.drop_column("编号");
  journals.emplace("j.xls", std::move(journal));
  EXPECT_DISPLAY_ERROR(merge_journal(journals), "表格中没有名为“编号”的列");
  // An empty map fails with the same message as a table that lacks the column, not with an empty
  // result.
  EXPECT_DISPLAY_ERROR(merge_journal({}), "表格中没有名为“编号”的列");
}

// One detail line is doubled and one is dropped, so three lines go in and three come out. The
// doubled line belongs to voucher 000002 and therefore follows k1-10, although it was given first.
TEST(MatchAuxDetail, LinesTakeTheNumbersOfTheirJournalLinesInVoucherOrder) {
  store::TableMap journals;
  journals.emplace("j1.xls", journal_table({{"1", 10}, {"1", 2}}));
  journals.emplace("j2.xls", journal_table({{"1", 2}}));
  const MergedJournal merged = merge_journal(journals);
  store::TableMap details;
  // k1-2 is in both journals, k9-9 in none; the vouchers put k1-10 first.
  details.emplace("d.xls", aux_detail_table({"k1-2", "k9-9", "k1-10"}, {"000002", "000001", "000001"}));

  const MatchedDetail matched = match_aux_detail(details, merged);
  EXPECT_EQ(matched.stacked_rows, 3U);
  const SheetRows lines = matched.lines;
  // The detail table has 14 columns and 编号 is added, yet the result still has 14, so one input
  // column is not carried over.
  ASSERT_EQ(lines.column_count(), 14U);
  EXPECT_EQ(matched.lines.column_at(5).name(), "编号");
  EXPECT_EQ(texts_of(lines, kVoucher), (std::vector<std::string>{"000001", "000002", "000002"}));
  EXPECT_EQ(numbers_of(lines, 5), (std::vector<std::int32_t>{10, 2, 2}));
}

// The key k1-1 is present on both sides, so only the empty line number keeps the two from
// matching. One line in and none out counts as a changed number of lines.
TEST(MatchAuxDetail, JournalLinesWithoutANumberMatchNothing) {
  store::TableMap journals;
  table::Table journal = journal_table({{"1", 1}});
  const std::optional<std::int32_t> none[] = {std::nullopt};
  journal.replace_column(table::Column::ints("编号", none));
  journals.emplace("j.xls", std::move(journal));
  store::TableMap details;
  details.emplace("d.xls", aux_detail_table({"k1-1"}));
  const MatchedDetail matched = match_aux_detail(details, merge_journal(journals));
  EXPECT_EQ(matched.lines.row_count(), 0U);
  EXPECT_TRUE(matched.count_changed);
}

}  // namespace
}  // namespace tabrivo::generation
