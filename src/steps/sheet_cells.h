// The cells the sheet steps work on: a window of sheet rows held as values,
// so a step can replace, copy and add cells of any kind.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tabrivo::steps {

// Empty (a null or missing cell), a text, a whole number, another number or
// a boolean, as the sheet grid holds them.
using Cell = std::variant<std::monostate, std::string, std::int64_t, double, bool>;
using Row = std::vector<Cell>;

// The text a step compares and splits: texts as they are, whole numbers
// without a fraction (1001.0 is "1001"), true/false, and "" for empty.
std::string cell_text(const Cell& cell);

// Empty, or a text of white space only.
bool is_blank(const Cell& cell);

}  // namespace tabrivo::steps
