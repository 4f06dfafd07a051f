/*
 * Judges what a column holds from its cells rather than its header. column_content puts each
 * filled cell of a row range through the tests for date, direction, code and amount, in that
 * order, and returns the share of each kind among the filled cells. The order matters because the
 * tests overlap: the text 20230105 would also pass as an amount, and so would the code 1001.
 */
#include "recognition/cell_content.h"

#include <cmath>

#include "common/text.h"

namespace tabrivo::recognition {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_four_digits(std::string_view text) {
  return text.size() >= 4 && is_digit(text[0]) && is_digit(text[1]) && is_digit(text[2]) && is_digit(text[3]);
}

// Reads digits at `at`, at most `most`; the count read.
std::size_t digits_at(std::string_view text, std::size_t& at, std::size_t most) {
  std::size_t read = 0;
  while (at < text.size() && read < most && is_digit(text[at])) {
    ++at;
    ++read;
  }
  return read;
}

// Moves `at` only on a match, so the caller can try another separator from the same place. `at`
// must not lie past the end of the text, where substr throws.
bool skip_separator(std::string_view text, std::size_t& at, std::string_view separator) {
  if (text.substr(at, separator.size()) != separator) return false;
  at += separator.size();
  return true;
}

// Accepts (1,200.00), -5 and 1,200.00-, with commas at any place and at most one point. At least
// one digit is required, so a lone "-" is refused, as is text with a currency sign or a unit.
bool amount_text(std::string_view text) {
  text = common::trim_white_space(text);
  if (text.empty()) return false;
  if (text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    text.remove_prefix(1);
  } else if (!text.empty() && text.back() == '-') {
    text.remove_suffix(1);  // 1,200.00- : a negative with its sign after it
  }
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (is_digit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c != ',') {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::optional<int> date_year(std::string_view text) {
  text = common::trim_white_space(text);
  std::size_t at = 0;
  if (digits_at(text, at, 4) != 4) return std::nullopt;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  if (year < 1900 || year > 2100) return std::nullopt;
  // 2023-1-5 is 8 bytes long too, but digits_at reads nothing at its "-" and leaves `at` in place
  // for the loop below.
  if (text.size() == 8 && digits_at(text, at, 4) == 4) return year;  // 20230105
  for (const std::string_view separators : {"-", "/", ".", "年"}) {
    std::size_t position = at;
    if (!skip_separator(text, position, separators)) continue;
    if (digits_at(text, position, 2) == 0) return std::nullopt;
    const std::string_view second = separators == "年" ? "月" : separators;
    // The second separator is required, which keeps an amount such as 2023.50 from reading as a
    // date. What follows the day is not looked at, so a time or 日 may stand there.
    if (!skip_separator(text, position, second)) return std::nullopt;
    if (digits_at(text, position, 2) == 0) return std::nullopt;
    return year;
  }
  return std::nullopt;
}

// Numbers count from 1000 up if they are whole. Text needs four leading digits and must not read
// as a date: 1001.01 is a code, 2023-01-05 is not.
bool is_code_cell(const steps::Cell& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return *whole >= 1000;
  if (const auto* number = std::get_if<double>(&cell)) return *number >= 1000 && *number == std::trunc(*number);
  const auto* text = std::get_if<std::string>(&cell);
  if (!text) return false;
  const auto trimmed = common::trim_white_space(*text);
  return starts_with_four_digits(trimmed) && !date_year(trimmed);
}

bool is_direction_cell(const steps::Cell& cell) {
  const auto* text = std::get_if<std::string>(&cell);
  if (!text) return false;
  const auto trimmed = common::trim_white_space(*text);
  return trimmed == "借" || trimmed == "贷" || trimmed == "平";
}

bool is_amount_cell(const steps::Cell& cell) {
  if (std::holds_alternative<std::int64_t>(cell) || std::holds_alternative<double>(cell)) return true;
  const auto* text = std::get_if<std::string>(&cell);
  return text && amount_text(*text);
}

ColumnContent column_content(const std::vector<steps::Row>& rows, std::size_t first, std::size_t end,
                             std::size_t column) {
  ColumnContent content;
  std::size_t codes = 0, dates = 0, directions = 0, amounts = 0, texts = 0;
  for (std::size_t row = first; row < end && row < rows.size(); ++row) {
    if (column >= rows[row].size() || steps::is_blank(rows[row][column])) continue;
    const auto& cell = rows[row][column];
    ++content.filled;
    const auto* text = std::get_if<std::string>(&cell);
    if (text && date_year(*text)) {
      ++dates;
    } else if (is_direction_cell(cell)) {
      // The cell must be the single character after trimming; 借方 falls through to the texts.
      ++directions;
    } else if (is_code_cell(cell) && (text || !std::holds_alternative<double>(cell))) {
      ++codes;
      // A whole number of 1000 or more could be either, so it counts as code and as amount, and
      // the shares may add up to more than 1. A double such as 5000.0 counts as an amount alone,
      // the text 1001 as a code alone.
      if (!text) ++amounts;
    } else if (is_amount_cell(cell)) {
      ++amounts;
    } else {
      ++texts;
    }
  }
  // With no filled cell the shares keep their initial values instead of being divided by zero.
  if (content.filled > 0) {
    const auto share = [&](std::size_t count) { return static_cast<double>(count) / static_cast<double>(content.filled); };
    content.codes = share(codes);
    content.dates = share(dates);
    content.directions = share(directions);
    content.amounts = share(amounts);
    content.texts = share(texts);
  }
  return content;
}

}  // namespace tabrivo::recognition
