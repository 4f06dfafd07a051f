// A one-column table whose single value tells which cleaning produced it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table/table.h"

namespace tabrivo::store::testing {

inline table::Table tagged_table(const std::string& tag) {
  const std::vector<std::optional<std::string>> values = {tag};
  return table::Table({table::Column::texts("tag", values)});
}

inline std::string tag_of(const std::optional<table::Table>& table) {
  if (!table) return "<none>";
  return std::string(table->column("tag").text(0).value_or("<missing>"));
}

}  // namespace tabrivo::store::testing
