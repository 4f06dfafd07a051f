// The rows a series of sheets is filled from, as a view: chosen columns of
// cleaned tables, the rows in a chosen order. A 2,000,000-line journal,
// sorted and narrowed to the ten voucher columns, is then a list of row
// numbers over the store's table rather than a second copy of it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "table/table.h"

namespace tabrivo::generation {

// Owns nothing: the tables and the order must outlive it.
class SheetRows {
 public:
  SheetRows() = default;
  // Every column of `table`, its rows in order.
  SheetRows(const table::Table& table)  // NOLINT(google-explicit-constructor): a table is its own view
      : row_count_(table.row_count()) {
    columns_.reserve(table.column_count());
    for (const table::Column& column : table.columns()) columns_.push_back(&column);
  }
  // The columns (all of one length), row i read from row order[i].
  SheetRows(std::vector<const table::Column*> columns, std::span<const table::RowIndex> order)
      : columns_(std::move(columns)), order_(order), ordered_(true), row_count_(order.size()) {}

  std::size_t row_count() const noexcept { return row_count_; }
  std::size_t column_count() const noexcept { return columns_.size(); }
  const table::Column& column(std::size_t k) const { return *columns_[k]; }
  // The row of the columns that row i of the view reads.
  std::size_t source_row(std::size_t i) const noexcept { return ordered_ ? order_[i] : i; }

 private:
  std::vector<const table::Column*> columns_;
  std::span<const table::RowIndex> order_;
  bool ordered_ = false;
  std::size_t row_count_ = 0;
};

}  // namespace tabrivo::generation
