#include "steps/cell_splits.h"

#include <re2/re2.h>

#include <cmath>

#include "common/cell_text.h"
#include "common/text.h"

namespace tabrivo::steps {
namespace {

// Separators written between a code or word and what follows it.
bool is_separator(char32_t code_point) {
  return code_point == U'-' || code_point == U'－' || code_point == U'—' || code_point == U'_' ||
         code_point == U':' || code_point == U'：' || code_point == U'#' || code_point == U'.';
}

std::string_view trim_separators(std::string_view text, bool leading) {
  text = common::trim_white_space(text);
  while (!text.empty()) {
    std::size_t pos = 0;
    if (leading) {
      if (!is_separator(common::next_code_point(text, pos))) break;
      text = common::trim_white_space(text.substr(pos));
    } else {
      // Walk to the last code point.
      std::size_t last = 0;
      while (pos < text.size()) {
        last = pos;
        common::next_code_point(text, pos);
      }
      std::size_t probe = last;
      if (!is_separator(common::next_code_point(text, probe))) break;
      text = common::trim_white_space(text.substr(0, last));
    }
  }
  return text;
}

std::optional<int> month_of(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  const int month = std::stoi(std::string(digits));
  if (month < 1 || month > 12) return std::nullopt;
  return month;
}

// The month of a posting date such as 2019-10-08, 2019/10/8, 20191008 or
// 2019年10月8日.
std::optional<int> month_of_date(std::string_view date) {
  static const RE2 kDate(R"((?:^|\D)\d{4}(?:[-/.年]\s*(\d{1,2})|(\d{2})\d{2}(?:\D|$)))");
  std::string separated;
  std::string packed;
  if (!RE2::PartialMatch(date, kDate, &separated, &packed)) return std::nullopt;
  return month_of(separated.empty() ? packed : separated);
}

}  // namespace

TextPair split_code_name(std::string_view text) {
  // An account code: digits, levels apart by . or -, the name straight after.
  static const RE2 kCode(R"(^(\d+(?:[.\-]\d+)*)((?s:.*))$)");
  // An item code as systems write it before a name: in brackets ([C001],
  // 【001】, （S-02）), or letters with digits ended by a space or a
  // separator (C001 …, XM01-…). A code must hold a digit, so a name that
  // starts with letters (A座, ABC 公司) is not cut.
  static const RE2 kBracketed(R"(^(?:\[|【|\(|（)\s*([0-9A-Za-z][0-9A-Za-z.\-_]*?\d[0-9A-Za-z.\-_]*)\s*(?:\]|】|\)|）)((?s:.*))$)");
  static const RE2 kLettered(
      R"(^([A-Za-z]+\d[0-9A-Za-z.\-_]*?|\d+[A-Za-z][0-9A-Za-z.\-_]*?)(?:\s+|-|－|_|:|：)((?s:.+))$)");
  // The kind of item written before it, "客户：[C001]北京华联": dropped when
  // a code follows.
  static const RE2 kKindLabel(R"(^[^\d\s\[【(（:：]{1,6}\s*[:：]\s*((?s:.+))$)");
  text = common::trim_white_space(text);
  std::string code;
  std::string rest;
  const auto split = [&](std::string_view whole) {
    return RE2::FullMatch(whole, kCode, &code, &rest) || RE2::FullMatch(whole, kBracketed, &code, &rest) ||
           RE2::FullMatch(whole, kLettered, &code, &rest);
  };
  std::string after_label;
  if (split(text) || (RE2::FullMatch(text, kKindLabel, &after_label) && split(after_label))) {
    return {code, std::string(trim_separators(rest, true))};
  }
  return {std::string(), std::string(text)};
}

TextPair split_voucher(std::string_view text) {
  // 04-0003: a numeric category code before a separator.
  static const RE2 kNumericCategory(R"(^\s*(\d{1,4})\s*(?:-|－|—|_|/|:|：|#)\s*(\d+)\s*$)");
  std::string category;
  std::string number;
  if (RE2::FullMatch(text, kNumericCategory, &category, &number)) return {category, number};
  const auto digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos) return {std::string(trim_separators(text, false)), std::string()};
  return {std::string(trim_separators(text.substr(0, digit), false)),
          std::string(common::trim_white_space(text.substr(digit)))};
}

PeriodReading read_period(const Cell& cell, std::string_view date,
                          std::optional<std::int64_t> fallback_year) {
  PeriodReading reading;
  std::string text;
  if (const auto* number = std::get_if<double>(&cell); number && *number != std::trunc(*number)) {
    // 2019.12 and 2019.5 read one way only; 2019.1 may have been 2019.10.
    text = common::double_text(*number);
    const auto point = text.find('.');
    if (point == std::string::npos || point != 4) return reading;
    const std::int64_t year = std::stoll(text.substr(0, point));
    const std::string fraction = text.substr(point + 1);
    std::optional<int> month;
    if (fraction == "1") {
      month = month_of_date(date);
      if (!month) {
        reading.problem = PeriodProblem::Ambiguous;
        return reading;
      }
    } else {
      month = month_of(fraction);
    }
    if (month) reading.value = PeriodValue{year, *month};
    return reading;
  }

  text = cell_text(cell);
  static const RE2 kPeriod(R"(^\s*(?:(\d{4})\s*(?:[.\-/年]\s*)?)?(?:第\s*)?(\d{1,2})\s*[期月]?\s*$)");
  std::string year_digits;
  std::string month_digits;
  if (!RE2::FullMatch(text, kPeriod, &year_digits, &month_digits)) return reading;
  const auto month = month_of(month_digits);
  if (!month) return reading;
  if (year_digits.empty() && !fallback_year) {
    reading.problem = PeriodProblem::NoYear;
    return reading;
  }
  reading.value = PeriodValue{year_digits.empty() ? *fallback_year : std::stoll(year_digits), *month};
  return reading;
}

}  // namespace tabrivo::steps
