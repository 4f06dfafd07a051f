/*
 * Turns one text field into at most one cell of a sheet. The field is trimmed, checked against a
 * strict number grammar, and then stored either as a parsed double or as text. The grammar check
 * comes before the parse because std::from_chars alone would accept "0012", which has to stay
 * text.
 */
#include "intake/text/text_cells.h"

#include <charconv>
#include <string>

#include "common/text.h"

namespace tabrivo::intake::text {
namespace {

constexpr int kMaxSignificantDigits = 15;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for [+-]digits[.digits][e[+-]digits] without a leading zero before
// another digit and with at most 15 significant digits.
bool is_plain_number(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t integer_start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  const std::size_t integer_digits = pos - integer_start;
  // A single zero passes, so "0.5" is a number while "00.5" stays text.
  if (integer_digits > 1 && text[integer_start] == '0') return false;
  std::size_t fraction_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t fraction_start = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    fraction_digits = pos - fraction_start;
  }
  // Digits on one side of the point are enough: ".5" and "5." pass, "." and "+" fail.
  if (integer_digits + fraction_digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t exponent_start = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    if (pos == exponent_start) return false;
  }
  if (pos != text.size()) return false;
  // Leading zeros of "0.0012" are not significant.
  std::size_t significant = 0;
  bool started = false;
  for (std::size_t idx = integer_start; idx < text.size() && text[idx] != 'e' && text[idx] != 'E'; ++idx) {
    if (!is_digit(text[idx])) continue;
    if (text[idx] != '0') started = true;
    // Zeros count once a nonzero digit was seen, so "1.50" has 3 and a 1 followed by 15 zeros has
    // 16, one too many.
    if (started) ++significant;
  }
  return significant <= kMaxSignificantDigits;
}

}  // namespace

void add_text_field(SheetCells& sheet, std::uint32_t row, std::uint32_t column, std::string_view field) {
  const std::string_view trimmed = common::trim_white_space(field);
  if (trimmed.empty()) return;
  sheet.begin_row(row);
  if (is_plain_number(trimmed)) {
    double value = 0;
    // std::from_chars accepts a leading minus but no plus.
    const char* first = trimmed.data() + (trimmed.front() == '+' ? 1 : 0);
    const auto result = std::from_chars(first, trimmed.data() + trimmed.size(), value);
    // A value beyond the range of a double, such as "1e999", sets ec and is kept as text.
    if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) {
      sheet.cells.push_back(Cell::number(column, CellKind::Number, value));
      return;
    }
  }
  sheet.cells.push_back(Cell::text(column, CellKind::Text, sheet.add_text(std::string(trimmed))));
}

}  // namespace tabrivo::intake::text
