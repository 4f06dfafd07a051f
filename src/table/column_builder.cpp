/*
 * Fills a column's private arrays one row at a time. Every append, missing or not, adds one
 * presence byte and one entry to the value or offset array, which keeps row numbers aligned across
 * them. The expected sizes only reserve memory and limit nothing. finish() moves the column out,
 * so it is the last call on a builder.
 */
#include "table/column_builder.h"

#include <fmt/format.h>

#include <limits>

#include "table/table_error.h"

namespace tabrivo::table {

TextColumnBuilder::TextColumnBuilder(std::string name, std::size_t expected_rows,
                                     std::size_t expected_bytes) {
  column_.name_ = std::move(name);
  column_.type_ = ColumnType::Text;
  column_.present_.reserve(expected_rows);
  column_.text_ends_.reserve(expected_rows + 1);
  column_.text_bytes_.reserve(expected_bytes);
}

void TextColumnBuilder::append(std::string_view value) {
  // 32-bit offsets halve the per-row cost; a single column of more than
  // 4 GiB of text is far beyond any worksheet, so it is refused, not wrapped.
  if (column_.text_bytes_.size() + value.size() > std::numeric_limits<std::uint32_t>::max()) {
    // Thrown before anything is written, so the rows appended so far stay consistent.
    throw TableError(fmt::format("列“{}”的文本总量超过 4 GB，无法处理", column_.name_));
  }
  column_.text_bytes_.append(value);
  // The new end is also the start of the next row: "ab" then "cde" turn {0} into {0, 2, 5}.
  column_.text_ends_.push_back(static_cast<std::uint32_t>(column_.text_bytes_.size()));
  column_.present_.push_back(1);
}

void TextColumnBuilder::append_missing() {
  column_.text_ends_.push_back(static_cast<std::uint32_t>(column_.text_bytes_.size()));
  column_.present_.push_back(0);
}

Column TextColumnBuilder::finish() && { return std::move(column_); }

template <typename T>
NumberColumnBuilder<T>::NumberColumnBuilder(std::string name, std::size_t expected_rows) {
  column_.name_ = std::move(name);
  column_.type_ = std::is_same_v<T, double> ? ColumnType::Float64 : ColumnType::Int32;
  column_.present_.reserve(expected_rows);
  values().reserve(expected_rows);
}

template <typename T>
std::vector<T>& NumberColumnBuilder<T>::values() {
  // The branch has to be chosen at compile time, as the two vectors have different types and the
  // other return would not compile.
  if constexpr (std::is_same_v<T, double>) {
    return column_.floats_;
  } else {
    return column_.ints_;
  }
}

template <typename T>
void NumberColumnBuilder<T>::append(T value) {
  values().push_back(value);
  column_.present_.push_back(1);
}

template <typename T>
void NumberColumnBuilder<T>::append_missing() {
  // The zero only holds the place; without it later values would sit at the wrong row.
  values().push_back(T{});
  column_.present_.push_back(0);
}

template <typename T>
Column NumberColumnBuilder<T>::finish() && {
  return std::move(column_);
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here.
template class NumberColumnBuilder<double>;
template class NumberColumnBuilder<std::int32_t>;

}  // namespace tabrivo::table
