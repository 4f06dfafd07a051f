/*
 * Keeps a list of columns with unique names and one shared row count, and derives new tables from
 * it. Changes to the column list check names and lengths before they touch the table. Filtering,
 * slicing and gathering all go through map_columns, which applies one operation to each column and
 * takes the row count from the first result.
 */
#include "table/table.h"

#include <fmt/format.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "table/table_error.h"

namespace tabrivo::table {

// Adding the columns one by one applies the name and length checks to each; the first one sets the
// row count.
Table::Table(std::vector<Column> columns) {
  for (auto& column : columns) add_column(std::move(column));
}

std::vector<std::string> Table::column_names() const {
  std::vector<std::string> names;
  names.reserve(columns_.size());
  for (const auto& column : columns_) names.push_back(column.name());
  return names;
}

// The row count is reset along with the columns, so the emptied table can be filled again with
// columns of another length.
std::vector<Column> Table::release_columns() && {
  row_count_ = 0;
  return std::exchange(columns_, {});
}

std::optional<std::size_t> Table::column_index(std::string_view name) const noexcept {
  for (std::size_t position = 0; position < columns_.size(); ++position) {
    if (columns_[position].name() == name) return position;
  }
  return std::nullopt;
}

bool Table::has_column(std::string_view name) const noexcept {
  return column_index(name).has_value();
}

// The reference points into columns_, so adding or dropping a column can invalidate it.
const Column& Table::column(std::string_view name) const {
  const auto position = column_index(name);
  if (!position) throw TableError(fmt::format("表格中没有名为“{}”的列", name));
  return columns_[*position];
}

void Table::rename_columns(std::span<const std::string> names) {
  if (names.size() != columns_.size()) {
    throw TableError(
        fmt::format("新列名有 {} 个，表格却有 {} 列", names.size(), columns_.size()));
  }
  // All names are checked before the first is set, so a duplicate leaves the old names in place.
  // The views point into `names`, which outlives the set.
  std::unordered_set<std::string_view> seen;
  for (const auto& name : names) {
    if (!seen.insert(name).second) throw TableError(fmt::format("列名“{}”重复", name));
  }
  for (std::size_t position = 0; position < names.size(); ++position) {
    columns_[position].set_name(names[position]);
  }
}

void Table::drop_column(std::string_view name) {
  const auto position = column_index(name);
  if (!position) throw TableError(fmt::format("表格中没有名为“{}”的列", name));
  columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(*position));
  // Without a column there is no length to match, and the next one added may have any.
  if (columns_.empty()) row_count_ = 0;
}

void Table::check_new_column(const Column& column) const {
  if (!columns_.empty() && column.size() != row_count_) {
    throw TableError(fmt::format("列“{}”有 {} 行，表格却有 {} 行", column.name(), column.size(),
                                 row_count_));
  }
}

void Table::add_column(Column column) {
  if (has_column(column.name())) {
    throw TableError(fmt::format("列名“{}”重复", column.name()));
  }
  check_new_column(column);
  row_count_ = column.size();
  columns_.push_back(std::move(column));
}

void Table::replace_column(Column column) {
  const auto position = column_index(column.name());
  if (!position) throw TableError(fmt::format("表格中没有名为“{}”的列", column.name()));
  // The name was found, so the table has at least one column and check_new_column throws for any
  // other length.
  if (column.size() != row_count_) check_new_column(column);
  columns_[*position] = std::move(column);
}

// `op` may run on several threads at once, so it must only read what it shares; each call writes
// its own slot of `out`. It must return the same length for every column, as only the first is
// measured. An exception from `op` reaches the caller in both branches, since TBB rethrows it from
// parallel_for.
template <typename Op>
Table Table::map_columns(Op op) const {
  // Columns are independent, so big tables spread them over the cores; a
  // reordering gather is memory-bound and scales with the cores' own caches.
  constexpr std::size_t kParallelRows = 20'000;
  Table out;
  out.columns_.resize(columns_.size());
  // The threshold looks at the source rows, not the result: gathering 5 rows from a two-column
  // table of 20,000 still runs in parallel.
  if (row_count_ >= kParallelRows && columns_.size() > 1) {
    tbb::parallel_for(std::size_t{0}, columns_.size(),
                      [&](std::size_t position) { out.columns_[position] = op(columns_[position]); });
  } else {
    for (std::size_t position = 0; position < columns_.size(); ++position) {
      out.columns_[position] = op(columns_[position]);
    }
  }
  out.row_count_ = out.columns_.empty() ? 0 : out.columns_.front().size();
  return out;
}

Table Table::filter(std::span<const std::uint8_t> keep) const {
  if (keep.size() != row_count_) {
    throw TableError(fmt::format("行筛选标记有 {} 个，表格却有 {} 行", keep.size(), row_count_));
  }
  std::vector<RowIndex> rows;
  rows.reserve(row_count_);
  for (std::size_t row = 0; row < row_count_; ++row) {
    // Turns the mask into row numbers: {0, 1, 1, 0} becomes {1, 2}.
    if (keep[row] != 0) rows.push_back(static_cast<RowIndex>(row));
  }
  return gather(rows);
}

Table Table::slice(std::size_t offset, std::size_t count) const {
  return map_columns([&](const Column& column) { return column.slice(offset, count); });
}

Table Table::head(std::size_t count) const { return slice(0, count); }

Table Table::tail(std::size_t count) const {
  // Clamped so that the subtraction cannot wrap: with 5 rows, tail(2) is slice(3, 2) and tail(9)
  // is slice(0, 5).
  count = std::min(count, row_count_);
  return slice(row_count_ - count, count);
}

Table Table::select(std::span<const std::string> names) const {
  std::vector<Column> selected;
  selected.reserve(names.size());
  // Copies each column. An absent name throws here, a repeated one in the constructor below.
  for (const auto& name : names) selected.push_back(column(name));
  return Table(std::move(selected));
}

Table Table::gather(std::span<const RowIndex> rows) const {
  return map_columns([&](const Column& column) { return column.gather(rows); });
}

Table Table::stack(std::span<const Table* const> tables) {
  if (tables.empty()) return {};
  // Works on a copy, so the inputs stay unchanged even on a throw, and the same table may be
  // listed twice.
  Table out = *tables.front();
  for (std::size_t table_idx = 1; table_idx < tables.size(); ++table_idx) {
    const Table& next = *tables[table_idx];
    if (next.column_count() != out.column_count()) {
      throw TableError(fmt::format("要上下拼接的表格列数不同（{} 列与 {} 列）", out.column_count(),
                                   next.column_count()));
    }
    // Every column pair is compared before any is appended, because append checks types but not
    // names.
    for (std::size_t position = 0; position < out.column_count(); ++position) {
      const Column& addition = next.columns_[position];
      Column& target = out.columns_[position];
      if (addition.name() != target.name() || addition.type() != target.type()) {
        throw TableError(fmt::format("要上下拼接的表格第 {} 列不同（“{}”与“{}”）", position + 1,
                                     target.name(), addition.name()));
      }
    }
    for (std::size_t position = 0; position < out.column_count(); ++position) {
      out.columns_[position].append(next.columns_[position]);
    }
    // append lengthens the columns without the table knowing, so the row count is brought up to
    // date here.
    out.row_count_ += next.row_count_;
  }
  return out;
}

}  // namespace tabrivo::table
