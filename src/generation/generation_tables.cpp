/*
 * Turns maps of cleaned tables into ordered rows for the sheets, working on lists of row numbers
 * and copying cells as late as it can. merge_journal has to run first, because match_aux_detail
 * joins the detail lines against the order and columns of its result. Both take their voucher
 * order from voucher_positions. Stacking goes through one filter, so a table with other columns is
 * logged and left out rather than raising an error.
 */
#include "generation/generation_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/log.h"
#include "table/table_error.h"

namespace tabrivo::generation {
namespace {

const std::string kMonth = "会计月";
const std::string kVoucherKind = "凭证种类";
const std::string kVoucherNumber = "凭证编号";
const std::string kLineNumber = "编号";
const std::string kComparison = "比较";
const std::string kAccountCode = "科目编号";

const std::vector<std::string> kJournalColumns = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "编号", "业务说明", "科目编号",
    "借方发生额", "贷方发生额"};
// 编号 is the one name here that match_aux_detail takes from the journal; the others must exist in
// the detail tables.
const std::vector<std::string> kAuxDetailColumns = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "编号", "业务说明", "科目编号",
    "核算项目类型编号", "核算项目类型名称", "核算项目ID", "核算项目名称", "借方发生额",
    "贷方发生额"};

// Compares by position, so the same columns in another order count as different.
bool same_columns(const table::Table& a, const table::Table& b) {
  if (a.column_count() != b.column_count()) return false;
  for (std::size_t k = 0; k < a.column_count(); ++k) {
    if (a.column_at(k).name() != b.column_at(k).name() ||
        a.column_at(k).type() != b.column_at(k).type()) {
      return false;
    }
  }
  return true;
}

// The tables of a map that stack_map would stack, in map order.
std::vector<const table::Table*> stackable(const store::TableMap& tables) {
  std::vector<const table::Table*> parts;
  for (const auto& [source, table] : tables) {
    // The first table always gets in and sets the columns, so map order decides which tables are
    // left out.
    if (parts.empty() || same_columns(*parts.front(), table)) {
      parts.push_back(&table);
    } else {
      common::log_warning("generation: skipping a table with other columns: " + source.path + " [" + source.sheet + "]");
    }
  }
  return parts;
}

// The tables of a map as one: the only one where it is, or a stacked copy
// kept in `stacked`.
const table::Table* as_one(const store::TableMap& tables, std::unique_ptr<const table::Table>& stacked) {
  // Static, so that the returned pointer stays valid after the call.
  static const table::Table kEmpty;
  const std::vector<const table::Table*> parts = stackable(tables);
  if (parts.empty()) return &kEmpty;
  if (parts.size() == 1) return parts.front();
  stacked = std::make_unique<const table::Table>(table::Table::stack(parts));
  return stacked.get();
}

const std::vector<table::SortKey> kVoucherKeys = {{kMonth}, {kVoucherKind}, {kVoucherNumber}};

// Positions 0..n-1 of voucher lines in their order: by the three text keys
// of `texts` (read at text_rows[p]), then by line number (numbers[number_rows[p]],
// missing first), then by position: two stable passes, the line number first,
// then the texts, which keeps equal texts in line order.
std::vector<std::uint32_t> voucher_positions(const table::Table& texts,
                                             std::span<const table::RowIndex> text_rows,
                                             const table::Column& numbers,
                                             std::span<const table::RowIndex> number_rows) {
  std::vector<std::uint32_t> by_number(text_rows.size());
  std::iota(by_number.begin(), by_number.end(), std::uint32_t{0});
  // With any other column type this pass is skipped, and equal texts stay in position order.
  if (numbers.type() == table::ColumnType::Int32) {
    std::stable_sort(by_number.begin(), by_number.end(), [&](std::uint32_t a, std::uint32_t b) {
      const table::RowIndex left = number_rows[a];
      const table::RowIndex right = number_rows[b];
      const bool a_missing = numbers.is_missing(left);
      const bool b_missing = numbers.is_missing(right);
      // Two missing numbers compare as equal in both directions, which keeps this the strict weak
      // ordering that std::stable_sort requires.
      if (a_missing || b_missing) return a_missing && !b_missing;
      return numbers.int_at(left) < numbers.int_at(right);
    });
  }
  std::vector<table::RowIndex> rows(by_number.size());
  for (std::size_t at = 0; at < rows.size(); ++at) rows[at] = text_rows[by_number[at]];
  std::vector<std::uint32_t> order = texts.sorted_positions(kVoucherKeys, rows);
  // The sort ran over rows already permuted by by_number, so its results are translated back: with
  // by_number {2, 0, 1}, an entry 0 stands for position 2.
  for (std::uint32_t& position : order) position = by_number[position];
  return order;
}

std::vector<table::RowIndex> all_rows(std::size_t count) {
  std::vector<table::RowIndex> rows(count);
  std::iota(rows.begin(), rows.end(), table::RowIndex{0});
  return rows;
}

}  // namespace

// Returns a table of its own even when there is only one part, unlike as_one, which points at the
// stored table.
table::Table stack_map(const store::TableMap& tables) {
  const std::vector<const table::Table*> parts = stackable(tables);
  if (parts.empty()) return {};
  if (parts.size() == 1) return *parts.front();
  return table::Table::stack(parts);
}

SheetRows MergedJournal::lines() const {
  std::vector<const table::Column*> columns;
  columns.reserve(kJournalColumns.size());
  for (const std::string& name : kJournalColumns) columns.push_back(&source_->column(name));
  return SheetRows(std::move(columns), order_);
}

const table::Column& MergedJournal::comparisons() const { return source_->column(kComparison); }
const table::Column& MergedJournal::line_numbers() const { return source_->column(kLineNumber); }

MergedJournal merge_journal(const store::TableMap& journals) {
  MergedJournal merged;
  // source_ points into the map or at the heap table owned by stacked_, never into merged itself,
  // so it stays valid when merged is moved.
  merged.source_ = as_one(journals, merged.stacked_);
  const table::Table& source = *merged.source_;
  // Starts as the identity list 0..n-1, which serves as both text rows and number rows of the
  // sort, and is then overwritten with the result.
  merged.order_ = all_rows(source.row_count());
  const std::vector<std::uint32_t> order =
      voucher_positions(source, merged.order_, source.column(kLineNumber), merged.order_);
  // Positions of all rows are row numbers.
  merged.order_.assign(order.begin(), order.end());
  // Fails here, as selecting them would, when a column is missing.
  (void)merged.lines();
  return merged;
}

// In descending order a longer code comes before its own prefixes, so one pass finds the parents.
// For 1001, 100101 and 100102 the pass sees 100102 (kept), 100101 (kept, not shorter) and 1001
// (dropped, a prefix of 100101).
table::Table keep_leaf_accounts(const table::Table& stacked) {
  const std::vector<table::SortKey> descending = {{kAccountCode, table::SortOrder::Descending}};
  const table::Table sorted = stacked.sorted(descending);
  const table::Column& codes = sorted.column(kAccountCode);
  std::vector<std::uint8_t> keep(sorted.row_count(), 0);
  std::string_view remembered;
  for (std::size_t row = 0; row < sorted.row_count(); ++row) {
    const std::string_view code = codes.is_missing(row) ? std::string_view() : codes.text_at(row);
    // A dropped row does not replace the remembered code, so 10 after 1001 is still compared with
    // 100101. Leaf rows with equal codes are all kept. A missing code counts as empty and is
    // dropped once a non-empty code is remembered.
    if (remembered.size() > code.size() && remembered.starts_with(code)) continue;
    keep[row] = 1;
    remembered = code;
  }
  const std::vector<table::SortKey> ascending = {{kAccountCode}};
  return sorted.filter(keep).sorted(ascending);
}

MatchedDetail match_aux_detail(const store::TableMap& details, const MergedJournal& journal) {
  MatchedDetail matched;
  std::unique_ptr<const table::Table> stacked;
  const table::Table& lines = *as_one(details, stacked);
  matched.stacked_rows = lines.row_count();
  // The result takes 编号 from the journal, so a detail table that brings its own is refused.
  if (lines.has_column(kLineNumber)) {
    throw table::TableError(fmt::format("连接的两个表格都有名为“{}”的列", kLineNumber));
  }

  // Every detail line once per journal line of its 比较, in journal order;
  // lines without a numbered partner are dropped.
  table::JoinedRows joined =
      table::left_join_rows(lines.column(kComparison), journal.comparisons(), journal.order());
  const table::Column& numbers = journal.line_numbers();
  std::size_t kept = 0;
  for (std::size_t at = 0; at < joined.left.size(); ++at) {
    const table::RowIndex partner = joined.right[at];
    if (partner == table::kNoRow || numbers.is_missing(partner)) continue;
    // Compacts both lists in place; kept never passes at, so only entries already read are
    // overwritten, and left and right stay parallel.
    joined.left[kept] = joined.left[at];
    joined.right[kept] = partner;
    ++kept;
  }
  joined.left.resize(kept);
  joined.right.resize(kept);
  matched.count_changed = kept != matched.stacked_rows;

  // The three text keys are read from the detail line, the line number from its journal partner.
  const std::vector<std::uint32_t> order = voucher_positions(lines, joined.left, numbers, joined.right);
  std::vector<table::RowIndex> line_rows(order.size());
  std::vector<table::RowIndex> number_rows(order.size());
  for (std::size_t at = 0; at < order.size(); ++at) {
    line_rows[at] = joined.left[order[at]];
    number_rows[at] = joined.right[order[at]];
  }
  // Frees the join lists before the columns are copied, which lowers peak memory for large tables.
  joined = {};

  std::vector<table::Column> columns;
  columns.reserve(kAuxDetailColumns.size());
  for (const std::string& name : kAuxDetailColumns) {
    // line_rows and number_rows are parallel, so columns gathered from the two tables have equal
    // length and matching rows.
    columns.push_back(name == kLineNumber ? numbers.gather(number_rows) : lines.column(name).gather(line_rows));
  }
  matched.lines = table::Table(std::move(columns));
  return matched;
}

}  // namespace tabrivo::generation
