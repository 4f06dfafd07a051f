#include "cleaning/column_checks.h"

#include <fmt/format.h>

#include <algorithm>

#include "cleaning/cleaning_texts.h"
#include "common/display_error.h"

namespace tabrivo::cleaning {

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

std::vector<std::string> to_names(std::initializer_list<std::string_view> names) {
  return {names.begin(), names.end()};
}

table::Table keep_rows(table::Table table, const std::vector<std::uint8_t>& keep) {
  if (std::all_of(keep.begin(), keep.end(), [](std::uint8_t byte) { return byte != 0; })) {
    return table;
  }
  return table.filter(keep);
}

}  // namespace tabrivo::cleaning
