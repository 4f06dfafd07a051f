// Small builders for table tests: a text column from literals, with
// std::nullopt for a missing value, and a reader that lists a text column.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table/table.h"

namespace tabrivo::table::testing {

using MaybeText = std::optional<std::string>;

inline Column text_column(std::string name, std::vector<MaybeText> values) {
  return Column::texts(std::move(name), values);
}

// The texts of a column, "<missing>" for a missing value.
inline std::vector<std::string> texts_of(const Table& table, std::string_view name) {
  const Column& column = table.column(name);
  std::vector<std::string> out;
  for (std::size_t row = 0; row < column.size(); ++row) {
    const auto value = column.text(row);
    out.push_back(value ? std::string(*value) : "<missing>");
  }
  return out;
}

}  // namespace tabrivo::table::testing
