// One named column of a Table: values of a single type, any of them missing.
//
// Storage is columnar and compact because a journal of 500,000 rows and 14
// columns must fit comfortably: a text column keeps all its texts in one byte
// buffer with an end offset per row (no heap object per cell), numbers sit in
// plain vectors, and a byte per row says whether the value is present.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::table {

enum class ColumnType { Text, Float64, Int32 };

// Position of a row; kNoRow in a gather list produces a missing value.
using RowIndex = std::uint32_t;
inline constexpr RowIndex kNoRow = UINT32_MAX;

class Column {
 public:
  Column() = default;

  // Convenience constructors; large columns are built with the builders of
  // column_builder.h.
  static Column texts(std::string name, std::span<const std::optional<std::string>> values);
  static Column floats(std::string name, std::span<const std::optional<double>> values);
  static Column ints(std::string name, std::span<const std::optional<std::int32_t>> values);
  // A column of `rows` missing values.
  static Column missing(std::string name, ColumnType type, std::size_t rows);

  const std::string& name() const noexcept { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  ColumnType type() const noexcept { return type_; }
  std::size_t size() const noexcept { return present_.size(); }

  bool is_missing(std::size_t row) const noexcept { return present_[row] == 0; }

  // Checked reads: nullopt for a missing value; TableError when the column
  // is of another type.
  std::optional<std::string_view> text(std::size_t row) const;
  std::optional<double> float64(std::size_t row) const;
  std::optional<std::int32_t> int32(std::size_t row) const;

  // Unchecked reads for hot loops: the caller knows the type, and a missing
  // value reads as the empty text or zero.
  std::string_view text_at(std::size_t row) const noexcept {
    return std::string_view(text_bytes_).substr(text_ends_[row],
                                                text_ends_[row + 1] - text_ends_[row]);
  }
  double float_at(std::size_t row) const noexcept { return floats_[row]; }
  std::int32_t int_at(std::size_t row) const noexcept { return ints_[row]; }

  // A new column of the values at `rows`, in that order (kNoRow: missing).
  Column gather(std::span<const RowIndex> rows) const;
  // Rows [offset, offset + count), clamped to the column.
  Column slice(std::size_t offset, std::size_t count) const;
  // The values moved down one row: the first becomes missing, the last drops.
  Column shifted_down() const;
  // Appends another column's values; TableError when the types differ.
  void append(const Column& other);

 private:
  friend class TextColumnBuilder;
  template <typename T> friend class NumberColumnBuilder;

  void require_type(ColumnType wanted) const;

  std::string name_;
  ColumnType type_ = ColumnType::Text;
  std::vector<std::uint8_t> present_;
  std::string text_bytes_;                  // Text: all values back to back
  std::vector<std::uint32_t> text_ends_{0};  // Text: row r is [ends[r], ends[r+1])
  std::vector<double> floats_;              // Float64
  std::vector<std::int32_t> ints_;          // Int32
};

std::string_view column_type_name(ColumnType type) noexcept;

}  // namespace tabrivo::table
