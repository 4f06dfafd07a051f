/*
 * Turns one JSON cell into text: cell_text picks a writer by the value's type, and numbers go
 * through std::to_chars, which ignores the locale. Integers are written directly. For floating
 * values double_text takes only the digits and the exponent from the library and places the point
 * itself.
 */
#include "common/cell_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tabrivo::common {

std::string integer_text(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

std::string double_text(double value) {
  // Must leave first: to_chars writes no exponent for infinities and NaN, and the split below
  // relies on finding an 'e'.
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");

  // Shortest round-trip digits in scientific form, e.g. "-1.2345e+03"; the
  // layout is then chosen from the exponent, not by to_chars' length rule.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto e_pos = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e_pos);
  int exponent = 0;
  // from_chars accepts a '-' but not a '+', so the plus of "e+03" is stepped over.
  std::from_chars(scientific.data() + e_pos + 1 + (scientific[e_pos + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), exponent);

  std::string out;
  if (mantissa.starts_with('-')) {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;  // the significant digits without the point
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }

  const double magnitude = std::fabs(value);
  if (magnitude != 0.0 && (magnitude < 1e-5 || magnitude >= 1e16)) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exponent);
    return out;
  }

  const int point = exponent + 1;  // digits before the decimal point
  // 0.00123 has digits 123 and exponent -3, so point is -2 and two zeros go between "0." and the
  // digits.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // 1200 has digits 12 and point 4, so two zeros are filled in before ".0"; zero itself becomes
    // "0.0" here.
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string cell_text(const Json& cell) {
  switch (cell.type()) {
    case Json::value_t::string:
      return cell.get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return integer_text(cell.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto value = cell.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return integer_text(static_cast<std::int64_t>(value));
      }
      // Above the signed range the value is rounded to a double: 18446744073709551615 becomes
      // 1.8446744073709552e19.
      return double_text(static_cast<double>(value));
    }
    case Json::value_t::number_float:
      return double_text(cell.get<double>());
    case Json::value_t::boolean:
      return cell.get<bool>() ? "true" : "false";
    case Json::value_t::null:
      // An empty cell, not the word: "null" would reach the import workbook.
      return {};
    default:
      return {};
  }
}

}  // namespace tabrivo::common
