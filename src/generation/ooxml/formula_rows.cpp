/*
 * Replaces a formula's own row number with a mark in one pass over its digit runs, so that
 * formulas differing only in that number become the same text.
 */
#include "generation/ooxml/formula_rows.h"

#include <charconv>

namespace tabrivo::generation::ooxml::detail {

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
bool ends_column(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '$'; }

}  // namespace

bool to_row_relative(std::string_view formula, std::uint32_t row, std::string& out) {
  if (formula.find(kRowMark) != std::string_view::npos) return false;
  // A 32-bit number has at most 10 digits, so to_chars cannot run out of room.
  char buffer[12];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, row).ptr;
  const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  out.clear();
  bool replaced = false;
  std::size_t at = 0;
  while (at < formula.size()) {
    if (!is_digit(formula[at])) {
      out += formula[at++];
      continue;
    }
    std::size_t run_end = at;
    while (run_end < formula.size() && is_digit(formula[run_end])) ++run_end;
    const std::string_view run = formula.substr(at, run_end - at);
    // The whole run must match: in row 5, "L5+L55+5" changes only in "L5". A name such as LOG10 is
    // marked too in row 10, but comes back unchanged once the same digits are put in.
    if (at > 0 && ends_column(formula[at - 1]) && run == digits) {
      out += kRowMark;
      replaced = true;
    } else {
      out += run;
    }
    at = run_end;
  }
  return replaced;
}

}  // namespace tabrivo::generation::ooxml::detail
