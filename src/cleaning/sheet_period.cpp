#include "cleaning/sheet_period.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text.h"

namespace tabrivo::cleaning {
namespace {

// Written by hand: the forms mix Chinese units, three separators, optional
// days and open ranges ("2023年1-12月"), and what decides is the text around
// a date (a label such as 打印日期 before it), which one pattern reads badly.

using namespace std::string_view_literals;

// Full-width digits and punctuation as ASCII, dashes as '-', no spaces.
std::string normalized(std::string_view cell) {
  constexpr std::array<std::pair<std::string_view, char>, 7> kSigns = {{
      {"．"sv, '.'}, {"／"sv, '/'}, {"－"sv, '-'}, {"～"sv, '~'}, {"—"sv, '-'}, {"–"sv, '-'}, {"　"sv, ' '}}};
  std::string text;
  for (std::size_t i = 0; i < cell.size();) {
    // U+FF10..U+FF19 are EF BC 90..99.
    if (i + 2 < cell.size() && static_cast<unsigned char>(cell[i]) == 0xEF &&
        static_cast<unsigned char>(cell[i + 1]) == 0xBC && static_cast<unsigned char>(cell[i + 2]) >= 0x90 &&
        static_cast<unsigned char>(cell[i + 2]) <= 0x99) {
      text += static_cast<char>('0' + (static_cast<unsigned char>(cell[i + 2]) - 0x90));
      i += 3;
      continue;
    }
    bool replaced = false;
    for (const auto& [sign, ascii] : kSigns) {
      if (cell.substr(i).starts_with(sign)) {
        if (ascii != ' ') text += ascii;
        i += sign.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    if (cell[i] != ' ' && cell[i] != '\t' && cell[i] != '\r' && cell[i] != '\n') text += cell[i];
    ++i;
  }
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at `at`; its length is in `length`.
std::uint32_t digits_at(std::string_view text, std::size_t at, std::size_t& length) {
  length = 0;
  std::uint32_t value = 0;
  while (at + length < text.size() && is_digit(text[at + length]) && length < 9) {
    value = value * 10 + static_cast<std::uint32_t>(text[at + length] - '0');
    ++length;
  }
  return value;
}

bool takes(std::string_view text, std::size_t& at, std::string_view what) {
  if (!text.substr(at).starts_with(what)) return false;
  at += what.size();
  return true;
}

struct DateToken {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint32_t year = 0;
  std::uint32_t month = 0;  // 0: not given
  std::uint32_t last_month = 0;  // "2023年1-12月": the month the range ends with
  bool day = false;
  bool with_unit = false;  // written with 年 (or 年度): a period on its own
};

// A month after a year: 1 to 12, not followed by another digit.
bool month_at(std::string_view text, std::size_t& at, std::uint32_t& month) {
  std::size_t length = 0;
  const std::uint32_t value = digits_at(text, at, length);
  if (length == 0 || length > 2 || value < 1 || value > 12) return false;
  month = value;
  at += length;
  return true;
}

// A day after a month ("-05", "5日"), not followed by another digit.
bool day_at(std::string_view text, std::size_t& at, std::string_view separator) {
  std::size_t next = at;
  if (!separator.empty() && !takes(text, next, separator)) return false;
  std::size_t length = 0;
  const std::uint32_t value = digits_at(text, next, length);
  if (length == 0 || length > 2 || value < 1 || value > 31) return false;
  next += length;
  if (separator.empty() && !takes(text, next, "日") && !takes(text, next, "号")) return false;
  at = next;
  return true;
}

// A date starting with a four-digit year at `at`.
std::optional<DateToken> date_at(std::string_view text, std::size_t at) {
  std::size_t length = 0;
  const std::uint32_t year = digits_at(text, at, length);
  if (length != 4 || year < 1990 || year > 2099) return std::nullopt;
  DateToken token{at, at + 4, year, 0, 0, false, false};
  std::size_t next = token.end;
  if (takes(text, next, "年")) {
    token.with_unit = true;
    token.end = next;
    if (takes(text, next, "度")) {
      token.end = next;
      return token;
    }
    takes(text, next, "第");
    std::uint32_t month = 0;
    if (!month_at(text, next, month)) return token;
    token.month = month;
    std::size_t after_month = next;
    if (takes(text, after_month, "-") || takes(text, after_month, "至") || takes(text, after_month, "~")) {
      // "2023年1-12月": both months of one year.
      std::uint32_t last = 0;
      if (month_at(text, after_month, last) && (takes(text, after_month, "月") || takes(text, after_month, "期"))) {
        token.last_month = last;
        token.end = after_month;
        return token;
      }
    }
    if (!takes(text, next, "月份") && !takes(text, next, "月") && !takes(text, next, "期")) {
      // "2023年1" followed by more digits is no month.
      if (next < text.size() && is_digit(text[next])) return token;
    }
    token.end = next;
    if (day_at(text, next, {})) {
      token.day = true;
      token.end = next;
    }
    return token;
  }
  for (const std::string_view separator : {"."sv, "/"sv, "-"sv}) {
    std::size_t after = next;
    if (!takes(text, after, separator)) continue;
    std::uint32_t month = 0;
    if (!month_at(text, after, month)) break;
    token.month = month;
    token.end = after;
    if (day_at(text, after, separator)) {
      token.day = true;
      token.end = after;
    }
    break;
  }
  return token;
}

// The end of a range after a date: "至2023年12期", "-2023.12", "至12月".
std::optional<DateToken> range_end(std::string_view text, const DateToken& first) {
  std::size_t at = first.end;
  bool separated = false;
  while (takes(text, at, "至") || takes(text, at, "到") || takes(text, at, "-") || takes(text, at, "~") ||
         takes(text, at, "止")) {
    separated = true;
  }
  if (!separated) return std::nullopt;
  if (auto last = date_at(text, at)) return last;
  std::uint32_t month = 0;
  std::size_t next = at;
  if (first.month != 0 && month_at(text, next, month) && (takes(text, next, "月") || takes(text, next, "期"))) {
    return DateToken{at, next, first.year, month, 0, false, true};
  }
  return std::nullopt;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const auto word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// Labels of dates that are not the period of the figures.
bool labels_other_date(std::string_view before) {
  return contains_any(before, {"打印", "制表", "日期", "时间", "生成", "导出", "截止", "截至"});
}

bool labels_period(std::string_view before) {
  return contains_any(before, {"期间", "年度", "会计期", "所属期", "会计年", "期次"});
}

}  // namespace

bool is_period_heading(std::string_view heading) {
  const std::string text = normalized(heading);
  for (const std::string_view name : {"期间"sv, "会计期间"sv, "所属期间"sv, "期间名称"sv, "年度"sv, "会计年度"sv,
                                      "年度期间"sv, "会计期"sv}) {
    if (text == name) return true;
  }
  return false;
}

std::optional<common::SheetPeriod> period_in_text(std::string_view cell, bool under_period_heading) {
  const std::string text = normalized(cell);
  std::size_t label_start = 0;  // the text before a date since the previous one
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!is_digit(text[at]) || (at > 0 && (is_digit(text[at - 1]) || text[at - 1] == '.'))) continue;
    const auto first = date_at(text, at);
    if (!first) {
      std::size_t length = 0;
      digits_at(text, at, length);
      at += length - 1;
      continue;
    }
    const std::string_view before = std::string_view(text).substr(label_start, at - label_start);
    const auto last = range_end(text, *first);
    label_start = last ? last->end : first->end;
    const std::size_t end = label_start;
    // A digit straight after is a longer number (an account code, a phone number).
    if (end < text.size() && is_digit(text[end])) {
      at = end;
      continue;
    }
    if (labels_other_date(before)) {
      at = end - 1;
      continue;
    }
    const bool labelled = under_period_heading || labels_period(before);
    common::SheetPeriod period;
    period.first_year = first->year;
    period.first_month = first->month;
    if (last) {
      if (last->year < first->year || (last->year == first->year && last->month < first->month)) return std::nullopt;
      period.last_year = last->year;
      period.last_month = last->month;
    } else if (first->last_month != 0) {
      if (first->last_month < first->month) return std::nullopt;
      period.last_year = first->year;
      period.last_month = first->last_month;
    } else {
      // One day is the date of a print or of a balance, not a period; a
      // bare year or "2023.12" needs a label.
      if (first->day || !(first->with_unit || labelled)) {
        at = end - 1;
        continue;
      }
      period.last_year = first->year;
      period.last_month = first->month;
    }
    period.text = std::string(common::trim_spaces_and_quotes(cell));
    return period;
  }
  return std::nullopt;
}

namespace {

// Six digits at `at` that read as a year 1990–2099 and a month, standing
// alone (no digit before or after).
std::optional<std::pair<std::uint32_t, std::uint32_t>> year_month_at(std::string_view text, std::size_t at) {
  if (at > 0 && is_digit(text[at - 1])) return std::nullopt;
  std::size_t length = 0;
  const std::uint32_t value = digits_at(text, at, length);
  if (length != 6) return std::nullopt;
  const std::uint32_t year = value / 100;
  const std::uint32_t month = value % 100;
  if (year < 1990 || year > 2099 || month < 1 || month > 12) return std::nullopt;
  return std::pair(year, month);
}

}  // namespace

std::optional<common::SheetPeriod> period_in_name(std::string_view name) {
  if (auto period = period_in_text(name, true)) return period;
  // "余额表_202106", "序时账202101-202106": year and month without a sign between.
  const std::string text = normalized(name);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto first = year_month_at(text, at);
    if (!first) continue;
    common::SheetPeriod period;
    std::tie(period.first_year, period.first_month) = *first;
    std::tie(period.last_year, period.last_month) = *first;
    std::size_t next = at + 6;
    if (takes(text, next, "-") || takes(text, next, "至") || takes(text, next, "~") || takes(text, next, "_")) {
      const auto last = year_month_at(text, next);
      if (last && *last >= *first) std::tie(period.last_year, period.last_month) = *last;
    }
    period.text = std::string(common::trim_spaces_and_quotes(name));
    return period;
  }
  return std::nullopt;
}

}  // namespace tabrivo::cleaning
