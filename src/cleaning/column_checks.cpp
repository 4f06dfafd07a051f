/*
 * Provides the checks that run before a cleaning starts and the steps that then reshape its table.
 * The checks throw at the first absent column, while the table is still untouched. Row filtering
 * and sorting both reduce to a list of row positions, which one helper applies to the columns in
 * turn. Tables are passed by value and returned, so callers move them in and take the result back.
 */
#include "cleaning/column_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "cleaning/cleaning_texts.h"
#include "common/display_error.h"
#include "common/domain_texts.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {
namespace {

// Applies a row selection column by column.
table::Table gather_rows(table::Table table, std::span<const table::RowIndex> rows) {
  std::vector<table::Column> columns = std::move(table).release_columns();
  // The same position list is applied to every column, which keeps the cells of a row together.
  for (auto& column : columns) column = column.gather(rows);
  return table::Table(std::move(columns));
}

}  // namespace

void require_columns(const table::Table& table, std::initializer_list<std::string_view> names,
                     std::string_view sheet_type) {
  for (const auto name : names) {
    if (!table.has_column(name)) {
      throw common::DisplayError(
          fmt::format(fmt::runtime(texts::kColumnMissing), sheet_type, name));
    }
  }
}

void require_columns(const table::Table& table, const std::vector<std::string>& names,
                     std::string_view sheet_type) {
  for (const auto& name : names) require_columns(table, {std::string_view(name)}, sheet_type);
}

bool require_balance_columns(const table::Table& table, const std::vector<std::string>& kept,
                             std::string_view balance_style, std::string_view sheet_type) {
  // True only when the style asks for a closing direction and the table has none. The caller must
  // then add 期末方向 before selecting the kept columns, as clean_balance does, or the selection
  // throws.
  const bool derives_closing_direction =
      balance_style == domain::kStyleDirectionColumn && !table.has_column("期末方向");
  for (const auto& name : kept) {
    if (name == "期末方向" && derives_closing_direction) {
      // The opening direction stands in for the absent closing one, so an error here names 期初方向.
      require_columns(table, {"期初方向"}, sheet_type);
    } else {
      require_columns(table, {std::string_view(name)}, sheet_type);
    }
  }
  return derives_closing_direction;
}

std::vector<std::string> to_names(std::initializer_list<std::string_view> names) {
  return {names.begin(), names.end()};
}

// Positions are looked up first, since releasing the columns empties the table. Each chosen column
// is moved out, so a name given twice would select a column that has already been moved from.
table::Table select_columns(table::Table table, std::span<const std::string> names) {
  std::vector<std::size_t> positions;
  positions.reserve(names.size());
  for (const auto& name : names) {
    const auto position = table.column_index(name);
    if (!position) table.column(name);  // throws the table's own "no such column" error
    positions.push_back(*position);
  }
  std::vector<table::Column> columns = std::move(table).release_columns();
  std::vector<table::Column> selected;
  selected.reserve(positions.size());
  for (const std::size_t position : positions) selected.push_back(std::move(columns[position]));
  return table::Table(std::move(selected));
}

table::Table keep_rows(table::Table table, const std::vector<std::uint8_t>& keep) {
  // When no row is dropped, the table goes back as it is, without a rebuild. An empty mask also
  // ends here.
  if (std::all_of(keep.begin(), keep.end(), [](std::uint8_t byte) { return byte != 0; })) {
    return table;
  }
  std::vector<table::RowIndex> rows;
  rows.reserve(keep.size());
  // The mask needs one byte per table row. A mask of 1, 0, 1 gives positions 0 and 2.
  for (std::size_t row = 0; row < keep.size(); ++row) {
    if (keep[row] != 0) rows.push_back(static_cast<table::RowIndex>(row));
  }
  return gather_rows(std::move(table), rows);
}

table::Table sort_rows(table::Table table, std::span<const table::SortKey> keys) {
  // Sort a narrow table of the key columns and the row numbers, then apply
  // the resulting order to every column in turn.
  constexpr std::string_view kRowNumber = "\x01row";
  // The key columns are copied, not moved, because the full table is still needed for the final
  // gather. The control character in the row number column's name keeps it apart from ordinary
  // column names.
  std::vector<table::Column> key_columns;
  for (const auto& key : keys) key_columns.push_back(table.column(key.column));
  table::Int32ColumnBuilder row_numbers(std::string(kRowNumber), table.row_count());
  for (std::size_t row = 0; row < table.row_count(); ++row) {
    // Positions travel through an Int32 column, so they must not exceed 2147483647.
    row_numbers.append(static_cast<std::int32_t>(row));
  }
  key_columns.push_back(std::move(row_numbers).finish());
  const table::Table order_table = table::Table(std::move(key_columns)).sorted(keys);

  const table::Column& order_column = order_table.column(kRowNumber);
  std::vector<table::RowIndex> order(order_column.size());
  for (std::size_t row = 0; row < order.size(); ++row) {
    // Reads back which old row belongs at each new place. Codes 20, 10, 30 sorted upward give 1,
    // 0, 2, and gathering by that list yields 10, 20, 30.
    order[row] = static_cast<table::RowIndex>(order_column.int_at(row));
  }
  return gather_rows(std::move(table), order);
}

}  // namespace tabrivo::cleaning
