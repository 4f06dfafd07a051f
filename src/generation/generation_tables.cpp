#include "generation/generation_tables.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/log.h"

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
const std::vector<std::string> kAuxDetailColumns = {
    "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "编号", "业务说明", "科目编号",
    "核算项目类型编号", "核算项目类型名称", "核算项目ID", "核算项目名称", "借方发生额",
    "贷方发生额"};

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

}  // namespace

table::Table stack_map(const store::TableMap& tables) {
  std::vector<const table::Table*> parts;
  for (const auto& [source, table] : tables) {
    if (parts.empty() || same_columns(*parts.front(), table)) {
      parts.push_back(&table);
    } else {
      common::log_warning("generation: skipping a table with other columns: " + source.path + " [" + source.sheet + "]");
    }
  }
  if (parts.empty()) return {};
  if (parts.size() == 1) return *parts.front();
  return table::Table::stack(parts);
}

table::Table sort_voucher_lines(const table::Table& lines) {
  // Two stable passes give the four-key order: first by the line number,
  // then by the three text keys, which keeps equal texts in line order.
  const table::Column& numbers = lines.column(kLineNumber);
  std::vector<table::RowIndex> order(lines.row_count());
  std::iota(order.begin(), order.end(), table::RowIndex{0});
  if (numbers.type() == table::ColumnType::Int32) {
    std::stable_sort(order.begin(), order.end(), [&](table::RowIndex a, table::RowIndex b) {
      const bool a_missing = numbers.is_missing(a);
      const bool b_missing = numbers.is_missing(b);
      if (a_missing || b_missing) return a_missing && !b_missing;
      return numbers.int_at(a) < numbers.int_at(b);
    });
  }
  const table::Table by_number = lines.gather(order);
  const std::vector<table::SortKey> keys = {{kMonth}, {kVoucherKind}, {kVoucherNumber}};
  return by_number.sorted(keys);
}

MergedJournal merge_journal(const store::TableMap& journals, bool with_keys) {
  MergedJournal merged;
  table::Table sorted = sort_voucher_lines(stack_map(journals));
  if (with_keys) {
    const std::vector<std::string> key_columns = {kComparison, kLineNumber};
    merged.keys = sorted.select(key_columns);
  }
  merged.lines = sorted.select(kJournalColumns);
  return merged;
}

table::Table keep_leaf_accounts(const table::Table& stacked) {
  const std::vector<table::SortKey> descending = {{kAccountCode, table::SortOrder::Descending}};
  const table::Table sorted = stacked.sorted(descending);
  const table::Column& codes = sorted.column(kAccountCode);
  std::vector<std::uint8_t> keep(sorted.row_count(), 0);
  std::string_view remembered;
  for (std::size_t row = 0; row < sorted.row_count(); ++row) {
    const std::string_view code = codes.is_missing(row) ? std::string_view() : codes.text_at(row);
    if (remembered.size() > code.size() && remembered.starts_with(code)) continue;
    keep[row] = 1;
    remembered = code;
  }
  const std::vector<table::SortKey> ascending = {{kAccountCode}};
  return sorted.filter(keep).sorted(ascending);
}

MatchedDetail match_aux_detail(const store::TableMap& details, const table::Table& journal_keys) {
  MatchedDetail matched;
  table::Table stacked = stack_map(details);
  matched.stacked_rows = stacked.row_count();
  table::Table joined = stacked.left_join(journal_keys, kComparison, kComparison);
  stacked = {};

  const table::Column& numbers = joined.column(kLineNumber);
  std::vector<std::uint8_t> has_number(joined.row_count());
  for (std::size_t row = 0; row < joined.row_count(); ++row) {
    has_number[row] = numbers.is_missing(row) ? 0 : 1;
  }
  table::Table kept = joined.filter(has_number);
  joined = {};
  matched.count_changed = kept.row_count() != matched.stacked_rows;
  matched.lines = sort_voucher_lines(kept).select(kAuxDetailColumns);
  return matched;
}

}  // namespace tabrivo::generation
