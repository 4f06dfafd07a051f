#include "common/amount.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/text.h"

namespace tabrivo::common {
namespace {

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
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(text, pos);
    if (c == U'-' || c == U'.' || is_numeric(c)) kept.append(text.substr(start, pos - start));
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
  return round_to_cents(value);
}

}  // namespace tabrivo::common
