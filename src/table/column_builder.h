// Builders that append values to a new column row by row without a heap
// object per cell; finish() hands the column over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/column.h"

namespace tabrivo::table {

class TextColumnBuilder {
 public:
  explicit TextColumnBuilder(std::string name, std::size_t expected_rows = 0,
                             std::size_t expected_bytes = 0);
  // Throws TableError when the column's texts would pass 4 GiB in total.
  void append(std::string_view value);
  void append_missing();
  Column finish() &&;

 private:
  Column column_;
};

template <typename T>
class NumberColumnBuilder {
 public:
  explicit NumberColumnBuilder(std::string name, std::size_t expected_rows = 0);
  void append(T value);
  void append_missing();
  Column finish() &&;

 private:
  std::vector<T>& values();
  Column column_;
};

using Float64ColumnBuilder = NumberColumnBuilder<double>;
using Int32ColumnBuilder = NumberColumnBuilder<std::int32_t>;

}  // namespace tabrivo::table
