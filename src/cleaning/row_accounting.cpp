/*
 * Carries sheet row numbers and turnover from a table into the account. count_removed books the
 * rows a rule drops, while finish_account records the rows left, derives the totals read and takes
 * the source row column out. That makes finish_account the last step, since count_removed does
 * nothing once the column is gone.
 */
#include "cleaning/row_accounting.h"

#include "cleaning/mapped_table.h"

namespace tabrivo::cleaning {
namespace {

double amount_at(const table::Table& table, std::optional<std::size_t> position, std::size_t row) {
  // Zero stands in for an absent column, one that is not Float64 and a missing value, so callers
  // can add the result unchecked.
  if (!position) return 0;
  const table::Column& column = table.column_at(*position);
  if (column.type() != table::ColumnType::Float64 || column.is_missing(row)) return 0;
  return column.float_at(row);
}

}  // namespace

void count_removed(const table::Table& table, std::span<const std::uint8_t> keep,
                   std::string_view rule, common::RowAccount* account) {
  if (account == nullptr) return;
  const auto rows = table.column_index(kSourceRow);
  if (!rows) return;
  const table::Column& numbers = table.column_at(*rows);
  const auto debit = table.column_index(kDebitTurnover);
  const auto credit = table.column_index(kCreditTurnover);
  common::RemovedRows* entry = nullptr;
  for (std::size_t row = 0; row < keep.size(); ++row) {
    if (keep[row] != 0) continue;
    // Fetched at the first dropped row, so a rule that removes nothing is never looked up in the
    // account.
    if (entry == nullptr) entry = &account->rule(rule);
    entry->add(static_cast<std::uint32_t>(numbers.int_at(row)), amount_at(table, debit, row),
               amount_at(table, credit, row));
  }
}

std::vector<std::string> with_source_row(std::vector<std::string> names, const table::Table& table) {
  if (table.has_column(kSourceRow)) names.emplace_back(kSourceRow);
  return names;
}

void finish_account(table::Table& cleaned, common::RowAccount* account) {
  const auto position = cleaned.column_index(kSourceRow);
  if (!position) return;
  if (account != nullptr) {
    const table::Column& numbers = cleaned.column_at(*position);
    account->source_rows.resize(numbers.size());
    for (std::size_t row = 0; row < numbers.size(); ++row) {
      account->source_rows[row] = static_cast<std::uint32_t>(numbers.int_at(row));
    }
    account->rows_written = cleaned.row_count();
    common::TurnoverTotals written;
    const auto debit = cleaned.column_index(kDebitTurnover);
    const auto credit = cleaned.column_index(kCreditTurnover);
    for (std::size_t row = 0; row < cleaned.row_count(); ++row) {
      written.debit += amount_at(cleaned, debit, row);
      written.credit += amount_at(cleaned, credit, row);
    }
    account->written = written;
    // What was read is what was written plus what the rules removed: 900 written and 100 removed
    // in debit give 1000 read.
    common::TurnoverTotals read = written;
    for (const auto& entry : account->removed) {
      read.debit += entry.amounts.debit;
      read.credit += entry.amounts.credit;
    }
    account->read = read;
  }
  // numbers refers to this column, so it is dropped only after the copy. This also runs without an
  // account, keeping the helper column out of the result.
  cleaned.drop_column(kSourceRow);
}

}  // namespace tabrivo::cleaning
