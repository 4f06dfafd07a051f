#include "common/amount.h"

#include <utf8proc.h>

#include <charconv>
#include <cmath>
#include <string>

#include "common/text.h"

namespace tabrivo::common {
namespace {

bool is_decimal_digit(char32_t c) noexcept {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

// The value of a decimal digit of any script. Unicode encodes every set of
// decimal digits as ten contiguous code points from 0 to 9, so a maximal run
// of Nd code points is a sequence of whole sets that starts with a zero;
// utf8proc has no numeric values, hence the walk back to that zero.
char ascii_digit_of(char32_t c) noexcept {
  char32_t run_start = c;
  while (run_start > 0 && is_decimal_digit(run_start - 1)) --run_start;
  return static_cast<char>('0' + (c - run_start) % 10);
}

bool is_minus(char32_t c) noexcept { return c == U'-' || c == U'\u2212' || c == U'\uFF0D'; }
// The full-width full stop belongs with the full-width digits: dropping it
// would read "１２３．４５" as 12345.
bool is_full_stop(char32_t c) noexcept { return c == U'.' || c == U'\uFF0E'; }
bool is_opening_bracket(char32_t c) noexcept { return c == U'(' || c == U'\uFF08'; }
bool is_closing_bracket(char32_t c) noexcept { return c == U')' || c == U'\uFF09'; }

// "(1,200.00)" and "（1,200.00）" (white space around allowed) mark a negative.
bool is_bracketed(std::string_view text) noexcept {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return false;
  std::size_t pos = 0;
  if (!is_opening_bracket(next_code_point(trimmed, pos))) return false;
  std::size_t last = trimmed.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(trimmed[last]) & 0xC0) == 0x80) --last;
  if (last < pos) return false;
  return is_closing_bracket(next_code_point(trimmed, last));
}

// The kept text reads when it is an optional leading '-', then ASCII digits
// with at most one '.', and at least one digit.
bool reads_as_number(std::string_view kept) noexcept {
  std::size_t pos = kept.starts_with('-') ? 1 : 0;
  bool seen_digit = false;
  bool seen_point = false;
  for (; pos < kept.size(); ++pos) {
    const char c = kept[pos];
    if (c >= '0' && c <= '9') {
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      return false;
    }
  }
  return seen_digit;
}

}  // namespace

double round_to_cents(double value) noexcept {
  const double rounded = std::round(value * 100.0) / 100.0;
  // -0.001 rounds to -0.0; amounts have no signed zero.
  return rounded == 0.0 ? 0.0 : rounded;
}

double convert_amount(std::string_view text) noexcept {
  // Every kept character is normalised to ASCII: '-', '.', a digit, or 'x'
  // for a numeric character that is not a decimal digit (it spoils the text).
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    if (c >= U'0' && c <= U'9') {
      kept += static_cast<char>(c);
    } else if (is_minus(c)) {
      kept += '-';
    } else if (is_full_stop(c)) {
      kept += '.';
    } else if (is_numeric(c)) {
      kept += is_decimal_digit(c) ? ascii_digit_of(c) : 'x';
    }
  }
  // A sign written after the amount, "1,200.00-", as some ledgers print
  // negatives: read it as a leading one rather than lose the amount.
  if (kept.size() > 1 && kept.back() == '-' && kept.find('-') == kept.size() - 1) {
    kept.pop_back();
    kept.insert(kept.begin(), '-');
  }
  if (kept.empty() || !reads_as_number(kept)) return 0.0;

  // from_chars takes neither a lone '.' prefix like ".5" in every library
  // version nor a trailing '.', so give it "0.5" and "5" forms.
  std::string normal;
  const bool negative = kept.starts_with('-');
  std::string_view digits = std::string_view(kept).substr(negative ? 1 : 0);
  if (negative) normal += '-';
  if (digits.starts_with('.')) normal += '0';
  normal.append(digits);
  if (normal.ends_with('.')) normal.pop_back();

  double value = 0.0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  if (is_bracketed(text)) value = -std::fabs(value);
  return round_to_cents(value);
}

}  // namespace tabrivo::common
