/*
 * Decides whether a cell suits its import field. field_rule maps a column name to a rule, and
 * accepts applies that rule to the cell by its stored type: texts go to accepts_text, numbers to
 * accepts_number. Dates are parsed by hand from UTF-8 text and must exist in the calendar.
 */
#include "checks/field_rules.h"

#include <array>
#include <cmath>
#include <utility>

namespace tabrivo::checks {
namespace {

// Names must match exactly, so a renamed column silently loses its rule and is no longer checked.
// Columns left out here accept any value.
constexpr std::pair<std::string_view, FieldRule> kFieldRules[] = {
    {"会计年", FieldRule::Year},
    {"会计年度", FieldRule::Year},
    {"会计月", FieldRule::Month},
    {"记账时间", FieldRule::Date},
    {"借方发生额", FieldRule::Amount},
    {"贷方发生额", FieldRule::Amount},
    {"期初数", FieldRule::Amount},
    {"期末数", FieldRule::Amount},
    {"期初余额", FieldRule::Amount},
    {"期末余额", FieldRule::Amount},
    {"期初余额借方数", FieldRule::Amount},
    {"期初余额贷方数", FieldRule::Amount},
    {"期末余额借方数", FieldRule::Amount},
    {"期末余额贷方数", FieldRule::Amount},
    {"期初借方", FieldRule::Amount},
    {"期初贷方", FieldRule::Amount},
    {"期末借方", FieldRule::Amount},
    {"期末贷方", FieldRule::Amount},
    {"科目编号", FieldRule::Required},
    {"凭证编号", FieldRule::Required},
    {"凭证种类", FieldRule::Required},
    {"核算项目类型编号", FieldRule::Required},
    {"核算项目ID", FieldRule::Required},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty text is refused, so callers need no separate test for it.
bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return !text.empty();
}

// Neither digits nor overflow are checked. Callers pass only digits, four at most.
int number_of(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// 2024 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool real_day(int year, int month, int day) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be tested before it indexes kDays below.
  if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
  // For 2023-02-29 the limit is 28 + 0 and the day is refused; for 2024-02-29 it is 28 + 1.
  return day <= kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
}

// Reads 1 or 2 digits at `at`.
bool small_number_at(std::string_view text, std::size_t& at, int& value) {
  // Counts up to three digits although two are allowed, so that "123" is refused instead of being
  // read as 12 with a 3 left over. `at` moves only on success.
  std::size_t length = 0;
  while (at + length < text.size() && is_digit(text[at + length]) && length < 3) ++length;
  if (length == 0 || length > 2) return false;
  value = number_of(text.substr(at, length));
  at += length;
  return true;
}

// The forms the readers and the journal pages give a posting date:
// "2023-01-05", "2023/1/5", "2023.01.05", "2023年1月5日", "20230105", each
// optionally followed by a time of day after a space or "T".
bool is_date(std::string_view text) {
  // Everything from the first space or "T" is dropped unread: "2023-01-05T08:30" is judged as
  // "2023-01-05". Text that begins with a space becomes empty and is refused.
  if (const auto time = text.find_first_of(" T"); time != std::string_view::npos) text = text.substr(0, time);
  // "2023/1/5" also has 8 bytes, so the length alone does not identify the compact form.
  if (text.size() == 8 && all_digits(text)) {
    return real_day(number_of(text.substr(0, 4)), number_of(text.substr(4, 2)), number_of(text.substr(6, 2)));
  }
  // The shortest separated form, "2023/1/5", has 8 bytes. This also guarantees that text[4] exists
  // below.
  if (text.size() < 8 || !all_digits(text.substr(0, 4))) return false;
  const int year = number_of(text.substr(0, 4));
  std::size_t at = 4;
  int month = 0;
  int day = 0;
  if (text.substr(at).starts_with("年")) {
    // The Chinese signs take several bytes each, so the position advances by their size, not by
    // one.
    at += std::string_view("年").size();
    if (!small_number_at(text, at, month) || !text.substr(at).starts_with("月")) return false;
    at += std::string_view("月").size();
    if (!small_number_at(text, at, day)) return false;
    // The closing sign is optional: without it, `at` already stands at the end after the day.
    if (text.substr(at) == "日" || text.substr(at) == "号") at = text.size();
  } else {
    const char separator = text[at];
    if (separator != '-' && separator != '/' && separator != '.') return false;
    ++at;
    // Both separators must be the same, so "2023-1/5" is refused.
    if (!small_number_at(text, at, month) || at >= text.size() || text[at] != separator) return false;
    ++at;
    if (!small_number_at(text, at, day)) return false;
  }
  // Anything left after the day makes the text invalid.
  return at == text.size() && real_day(year, month, day);
}

// For years and months the comparison with floor refuses fractions such as 3.5, and NaN as well,
// which equals nothing.
bool accepts_number(FieldRule rule, double value) {
  switch (rule) {
    case FieldRule::Year: return value == std::floor(value) && value >= 1000 && value <= 9999;
    case FieldRule::Month: return value == std::floor(value) && value >= 1 && value <= 12;
    // Negative amounts and zero are fine; only infinities and NaN are refused.
    case FieldRule::Amount: return std::isfinite(value);
    case FieldRule::Required: return true;
    case FieldRule::Date: return false;  // a date reaches the table as text
  }
  return false;
}

}  // namespace

std::optional<FieldRule> field_rule(std::string_view field) {
  for (const auto& [name, rule] : kFieldRules) {
    if (name == field) return rule;
  }
  return std::nullopt;
}

bool accepts_text(FieldRule rule, std::string_view text) {
  switch (rule) {
    // Four digits without a leading zero are 1000 to 9999, the same range accepts_number takes.
    case FieldRule::Year: return text.size() == 4 && all_digits(text) && text[0] != '0';
    case FieldRule::Month: {
      // The length limit comes before the conversion. "1" and "01" both pass; "0", "13" and "001"
      // do not.
      if (text.empty() || text.size() > 2 || !all_digits(text)) return false;
      const int month = number_of(text);
      return month >= 1 && month <= 12;
    }
    case FieldRule::Date: return is_date(text);
    case FieldRule::Amount: return false;  // the import reads amounts as numbers only
    // Text of nothing but spaces, tabs or line ends counts as empty.
    case FieldRule::Required: return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
  }
  return false;
}

bool accepts(FieldRule rule, const table::Column& column, std::size_t row) {
  // Tested before the type, so a missing cell fails under every rule, Required included.
  if (column.is_missing(row)) return false;
  switch (column.type()) {
    case table::ColumnType::Text: return accepts_text(rule, column.text_at(row));
    case table::ColumnType::Float64: return accepts_number(rule, column.float_at(row));
    case table::ColumnType::Int32: return accepts_number(rule, column.int_at(row));
  }
  return false;
}

std::string_view rule_text(FieldRule rule) {
  switch (rule) {
    case FieldRule::Year: return "四位数字的年份";
    case FieldRule::Month: return "1至12的月份";
    case FieldRule::Date: return "有效的日期";
    case FieldRule::Amount: return "数字";
    case FieldRule::Required: return "不能为空";
  }
  return {};
}

}  // namespace tabrivo::checks
