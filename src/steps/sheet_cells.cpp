/*
 * Gives the steps one reading of a cell whatever kind of value it holds: its text for comparing
 * and splitting, and whether it counts as blank.
 */
#include "steps/sheet_cells.h"

#include <cmath>

#include "common/cell_text.h"
#include "common/text.h"

namespace tabrivo::steps {

std::string cell_text(const Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return common::integer_text(*whole);
  if (const auto* number = std::get_if<double>(&cell)) {
    // Below 1e15 a whole double converts to int64 exactly, so 1001.0 gives "1001"; 2.5, 1e15,
    // infinities and NaN go to double_text.
    if (std::isfinite(*number) && *number == std::trunc(*number) && std::fabs(*number) < 1e15) {
      return common::integer_text(static_cast<std::int64_t>(*number));
    }
    return common::double_text(*number);
  }
  if (const auto* flag = std::get_if<bool>(&cell)) return *flag ? "true" : "false";
  return {};
}

bool is_blank(const Cell& cell) {
  if (std::holds_alternative<std::monostate>(cell)) return true;
  const auto* text = std::get_if<std::string>(&cell);
  return text && common::trim_white_space(*text).empty();
}

}  // namespace tabrivo::steps
