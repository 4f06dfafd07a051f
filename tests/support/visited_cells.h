// Every cell a GridRows visit hands over, as "row,column=kind:value" in
// visiting order: two sources compare equal when they visit alike.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/grid_rows.h"

namespace tabrivo::testing {

inline std::string described(const common::GridCell& cell) {
  using Kind = common::GridCell::Kind;
  switch (cell.kind) {
    case Kind::Empty: return "empty";
    case Kind::Text: return "text:" + std::string(cell.text);
    // The kind goes before the value so that the integer 1 and the text "1" do not compare equal.
    case Kind::Integer: return "integer:" + std::to_string(cell.integer);
    case Kind::Unsigned: return "unsigned:" + std::to_string(cell.unsigned_integer);
    case Kind::Number: {
      char buffer[64];
      // Seventeen significant digits tell any two different finite doubles apart: 0.1 becomes
      // 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "%.17g", cell.number);
      return std::string("number:") + buffer;
    }
    case Kind::Boolean: return cell.boolean ? "true" : "false";
  }
  // Reached only when the kind holds a value that no case above names.
  return "?";
}

inline std::vector<std::string> visited_cells(const common::GridRows& rows, std::size_t first, std::size_t end,
                                              const std::vector<std::size_t>& columns) {
  std::vector<std::string> out;
  // The visitor's index is a position in `columns`, not a column number. With columns {4, 7},
  // index 1 is therefore written as 7, while the row is written as it was handed over.
  rows.visit(first, end, columns, [&](std::size_t row, std::size_t index, const common::GridCell& cell) {
    out.push_back(std::to_string(row) + "," + std::to_string(columns[index]) + "=" + described(cell));
  });
  return out;
}

}  // namespace tabrivo::testing
