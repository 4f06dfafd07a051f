/*
 * Builds, reads and reshapes single columns whose values lie in one array per type, next to a
 * presence byte per row. The factory functions for given values feed a builder, while gather,
 * slice and append work on the arrays directly and must keep them in step: presence bytes and
 * values agree in length, and a text column has one more end offset than rows, the first being 0.
 * Offsets are 32-bit, so gather and append, which can lengthen the text, check its total.
 */
#include "table/column.h"

#include <fmt/format.h>

#include <algorithm>

#include "table/column_builder.h"
#include "table/table_error.h"

namespace tabrivo::table {

std::string_view column_type_name(ColumnType type) noexcept {
  switch (type) {
    case ColumnType::Text: return "文本";
    case ColumnType::Float64: return "小数";
    case ColumnType::Int32: return "整数";
  }
  // Reached only by a value outside the enumerators, for example one made by a cast.
  return "?";
}

Column Column::texts(std::string name, std::span<const std::optional<std::string>> values) {
  TextColumnBuilder builder(std::move(name), values.size());
  for (const auto& value : values) {
    if (value) {
      builder.append(*value);
    } else {
      // A missing text gets the same zero-length span as a present empty one; the presence byte
      // alone tells them apart.
      builder.append_missing();
    }
  }
  return std::move(builder).finish();
}

Column Column::floats(std::string name, std::span<const std::optional<double>> values) {
  Float64ColumnBuilder builder(std::move(name), values.size());
  for (const auto& value : values) {
    if (value) {
      builder.append(*value);
    } else {
      builder.append_missing();
    }
  }
  return std::move(builder).finish();
}

Column Column::ints(std::string name, std::span<const std::optional<std::int32_t>> values) {
  Int32ColumnBuilder builder(std::move(name), values.size());
  for (const auto& value : values) {
    if (value) {
      builder.append(*value);
    } else {
      builder.append_missing();
    }
  }
  return std::move(builder).finish();
}

Column Column::missing(std::string name, ColumnType type, std::size_t rows) {
  Column column;
  column.name_ = std::move(name);
  column.type_ = type;
  column.present_.assign(rows, 0);
  switch (type) {
    // One offset more than rows: three missing rows give {0, 0, 0, 0}, so text_at reads each of
    // them as empty.
    case ColumnType::Text: column.text_ends_.assign(rows + 1, 0); break;
    case ColumnType::Float64: column.floats_.assign(rows, 0.0); break;
    case ColumnType::Int32: column.ints_.assign(rows, 0); break;
  }
  return column;
}

// Runs before any row is read, because only the array of the column's own type is filled and
// indexing another would go out of bounds.
void Column::require_type(ColumnType wanted) const {
  if (type_ != wanted) {
    throw TableError(fmt::format("列“{}”是{}列，不是{}列", name_, column_type_name(type_),
                                 column_type_name(wanted)));
  }
}

std::optional<std::string_view> Column::text(std::size_t row) const {
  require_type(ColumnType::Text);
  if (is_missing(row)) return std::nullopt;
  return text_at(row);
}

std::optional<double> Column::float64(std::size_t row) const {
  require_type(ColumnType::Float64);
  if (is_missing(row)) return std::nullopt;
  return floats_[row];
}

std::optional<std::int32_t> Column::int32(std::size_t row) const {
  require_type(ColumnType::Int32);
  if (is_missing(row)) return std::nullopt;
  return ints_[row];
}

// Entries of `rows` may repeat, and each must be kNoRow or below size(). A kNoRow entry still
// takes a slot in every array, so row numbers stay aligned.
Column Column::gather(std::span<const RowIndex> rows) const {
  Column out;
  out.name_ = name_;
  out.type_ = type_;
  out.present_.reserve(rows.size());
  for (const RowIndex row : rows) out.present_.push_back(row == kNoRow ? 0 : present_[row]);

  switch (type_) {
    case ColumnType::Text: {
      // Rows usually come in a shuffled order (sorts, joins), so each value is
      // a cache miss; prefetching a few rows ahead overlaps those misses.
      constexpr std::size_t kAhead = 16;
      // The average length is rounded down, which loses less than one byte per row, so one byte
      // per row is added back. With 10 bytes in 4 rows and 8 rows wanted: 10 / 4 = 2, 2 * 8 + 8 =
      // 24.
      const std::size_t estimate =
          size() == 0 ? 0 : text_bytes_.size() / size() * rows.size() + rows.size();
      out.text_bytes_.reserve(estimate);
      out.text_ends_.reserve(rows.size() + 1);
      for (std::size_t index = 0; index < rows.size(); ++index) {
        // Two stages: the offset is fetched 16 rows ahead, so that 8 rows ahead it is likely in
        // cache when the second stage reads it to find the text bytes. kNoRow is skipped in both,
        // since it is no valid index.
        if (index + kAhead < rows.size() && rows[index + kAhead] != kNoRow) {
          __builtin_prefetch(&text_ends_[rows[index + kAhead]]);
        }
        if (index + kAhead / 2 < rows.size() && rows[index + kAhead / 2] != kNoRow) {
          __builtin_prefetch(text_bytes_.data() + text_ends_[rows[index + kAhead / 2]]);
        }
        const RowIndex row = rows[index];
        if (row != kNoRow) out.text_bytes_.append(text_at(row));
        // Repeated rows can make the result longer than the source, so the total is checked before
        // the cast below could cut it to 32 bits.
        if (out.text_bytes_.size() > UINT32_MAX) {
          throw TableError(fmt::format("列“{}”的文本总量超过 4 GB，无法处理", name_));
        }
        out.text_ends_.push_back(static_cast<std::uint32_t>(out.text_bytes_.size()));
      }
      break;
    }
    case ColumnType::Float64:
      out.floats_.reserve(rows.size());
      for (const RowIndex row : rows) out.floats_.push_back(row == kNoRow ? 0.0 : floats_[row]);
      break;
    case ColumnType::Int32:
      out.ints_.reserve(rows.size());
      for (const RowIndex row : rows) out.ints_.push_back(row == kNoRow ? 0 : ints_[row]);
      break;
  }
  return out;
}

Column Column::slice(std::size_t offset, std::size_t count) const {
  // The offset is clamped first so that size() - offset cannot wrap below zero. With 5 rows,
  // slice(4, 3) yields one row and slice(9, 3) none.
  offset = std::min(offset, size());
  count = std::min(count, size() - offset);
  Column out;
  out.name_ = name_;
  out.type_ = type_;
  out.present_.assign(present_.begin() + static_cast<std::ptrdiff_t>(offset),
                      present_.begin() + static_cast<std::ptrdiff_t>(offset + count));
  switch (type_) {
    case ColumnType::Text: {
      const std::uint32_t first = text_ends_[offset];
      const std::uint32_t last = text_ends_[offset + count];
      out.text_bytes_ = text_bytes_.substr(first, last - first);
      // A new column already holds the leading 0, and the loop writes its own. Offsets are rebased
      // to the slice: from {0, 2, 5, 9}, slice(1, 2) has first = 2 and gives {0, 3, 7}.
      out.text_ends_.clear();
      out.text_ends_.reserve(count + 1);
      for (std::size_t row = offset; row <= offset + count; ++row) {
        out.text_ends_.push_back(text_ends_[row] - first);
      }
      break;
    }
    case ColumnType::Float64:
      out.floats_.assign(floats_.begin() + static_cast<std::ptrdiff_t>(offset),
                         floats_.begin() + static_cast<std::ptrdiff_t>(offset + count));
      break;
    case ColumnType::Int32:
      out.ints_.assign(ints_.begin() + static_cast<std::ptrdiff_t>(offset),
                       ints_.begin() + static_cast<std::ptrdiff_t>(offset + count));
      break;
  }
  return out;
}

Column Column::shifted_down() const {
  std::vector<RowIndex> rows;
  rows.reserve(size());
  // Three rows gather {kNoRow, 0, 1}. An empty column gets no kNoRow, otherwise it would grow by a
  // row.
  if (size() > 0) rows.push_back(kNoRow);
  for (std::size_t row = 0; row + 1 < size(); ++row) rows.push_back(static_cast<RowIndex>(row));
  return gather(rows);
}

void Column::append(const Column& other) {
  if (other.type_ != type_) {
    throw TableError(fmt::format("列“{}”是{}列，不能接上{}列的值", name_, column_type_name(type_),
                                 column_type_name(other.type_)));
  }
  // Both checks come before the first insert, so a refused append leaves this column as it was.
  if (type_ == ColumnType::Text &&
      text_bytes_.size() + other.text_bytes_.size() > UINT32_MAX) {
    throw TableError(fmt::format("列“{}”的文本总量超过 4 GB，无法处理", name_));
  }
  present_.insert(present_.end(), other.present_.begin(), other.present_.end());
  switch (type_) {
    case ColumnType::Text: {
      const auto base = static_cast<std::uint32_t>(text_bytes_.size());
      text_bytes_.append(other.text_bytes_);
      // Starts at 1 because the other column's leading 0 is this column's current last offset.
      // With base 5, {0, 2, 6} adds 7 and 11.
      for (std::size_t row = 1; row < other.text_ends_.size(); ++row) {
        text_ends_.push_back(base + other.text_ends_[row]);
      }
      break;
    }
    case ColumnType::Float64:
      floats_.insert(floats_.end(), other.floats_.begin(), other.floats_.end());
      break;
    case ColumnType::Int32:
      ints_.insert(ints_.end(), other.ints_.begin(), other.ints_.end());
      break;
  }
}

}  // namespace tabrivo::table
