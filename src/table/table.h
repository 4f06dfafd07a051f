// Table: an ordered list of uniquely named columns of equal length. The
// cleanings build and reshape tables; the store keeps them; the writers read
// them by column position.
//
// Row operations (filter, head, tail, select, stack, sort, join) return new
// tables; column operations (rename, drop, add, replace) change this one.
// Every failure throws TableError with a text that names the column.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/column.h"

namespace tabrivo::table {

enum class SortOrder { Ascending, Descending };

// The row pairs of a left join: left[i] joined with right[i] (kNoRow when
// the left row matched nothing).
struct JoinedRows {
  std::vector<RowIndex> left;
  std::vector<RowIndex> right;
};

// The pairs of a left join on text key columns, without building the joined
// table: every left row in order, once per matching row among `right_rows`
// (in that order, which lists each row at most once), or once with kNoRow.
// Missing keys match nothing.
JoinedRows left_join_rows(const Column& left_keys, const Column& right_keys,
                          std::span<const RowIndex> right_rows);

struct SortKey {
  std::string column;
  SortOrder order = SortOrder::Ascending;
};

class Table {
 public:
  Table() = default;
  // Throws TableError when names repeat or lengths differ.
  explicit Table(std::vector<Column> columns);

  std::size_t row_count() const noexcept { return row_count_; }
  std::size_t column_count() const noexcept { return columns_.size(); }
  const std::vector<Column>& columns() const noexcept { return columns_; }
  std::vector<std::string> column_names() const;
  // Hands the columns over and leaves the table empty, so a caller can
  // reshape a large table one column at a time without a second full copy.
  std::vector<Column> release_columns() &&;

  bool has_column(std::string_view name) const noexcept;
  std::optional<std::size_t> column_index(std::string_view name) const noexcept;
  const Column& column(std::string_view name) const;  // throws when absent
  const Column& column_at(std::size_t position) const { return columns_.at(position); }

  // The k-th column takes names[k]; the counts must match and names be unique.
  void rename_columns(std::span<const std::string> names);
  void drop_column(std::string_view name);  // throws when absent
  // Appends a column at the end; its length must be the row count (any length
  // when the table has no column yet).
  void add_column(Column column);
  // Replaces the column of the same name, keeping its position.
  void replace_column(Column column);

  // The rows whose mask byte is not zero, in order; the mask has one byte per row.
  Table filter(std::span<const std::uint8_t> keep) const;
  Table head(std::size_t count) const;  // the first `count` rows (all if fewer)
  Table tail(std::size_t count) const;  // the last `count` rows (all if fewer)
  Table slice(std::size_t offset, std::size_t count) const;
  // The named columns in the given order.
  Table select(std::span<const std::string> names) const;
  // The rows at the given positions, in that order.
  Table gather(std::span<const RowIndex> rows) const;

  // Rows of `tables` one below the other; all must have the same column names
  // in the same order, with the same types.
  static Table stack(std::span<const Table* const> tables);

  // Stable sort by text columns. Texts compare by Unicode code point; a
  // missing value sorts before every text in ascending order (so after every
  // text in descending order).
  Table sorted(std::span<const SortKey> keys) const;
  // The same order without moving any value: the positions of `rows` (row
  // numbers of this table, repeats allowed) sorted by the keys of the rows
  // they name, equal keys keeping their order in `rows`.
  std::vector<std::uint32_t> sorted_positions(std::span<const SortKey> keys,
                                              std::span<const RowIndex> rows) const;

  // Left join on text keys: every row of this table, in order, once per
  // matching row of `right` (in right's order), or once with missing right
  // values when nothing matches. Missing keys match nothing. The result has
  // this table's columns, then right's columns without its key column.
  Table left_join(const Table& right, std::string_view left_key,
                  std::string_view right_key) const;

 private:
  void check_new_column(const Column& column) const;
  template <typename Op>
  Table map_columns(Op op) const;

  std::vector<Column> columns_;
  std::size_t row_count_ = 0;
};

}  // namespace tabrivo::table
