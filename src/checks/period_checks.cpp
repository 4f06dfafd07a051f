#include <fmt/format.h>

#include <map>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {
namespace {

struct YearLines {
  std::size_t lines = 0;
  const SourceTable* source = nullptr;
  std::size_t first_row = 0;
};

std::map<std::string_view, YearLines> years_of(const std::vector<SourceTable>& sources) {
  std::map<std::string_view, YearLines> years;
  for (const auto& source : sources) {
    const ColumnReader column(*source.table, "会计年");
    // Lines of one year come in long runs; the map is searched when it changes.
    YearLines* current = nullptr;
    std::string_view current_year;
    for (std::size_t row = 0; row < source.table->row_count(); ++row) {
      const std::string_view text = column.text(row);
      if (current == nullptr || text != current_year) {
        current = &years[text];
        current_year = text;
      }
      if (current->lines++ == 0) {
        current->source = &source;
        current->first_row = row;
      }
    }
  }
  return years;
}

std::string joined(const std::map<std::string_view, YearLines>& years) {
  std::string text;
  for (const auto& [year, lines] : years) {
    if (!text.empty()) text += texts::kListJoin;
    text += year;
  }
  return text;
}

void add_year_examples(Check& check, const std::map<std::string_view, YearLines>& years,
                       std::string_view except = {}) {
  for (const auto& [year, lines] : years) {
    if (year == except) continue;
    check.add_case(example_at(*lines.source, lines.first_row, {},
                              fmt::format(fmt::runtime(texts::kPeriodExample), year, lines.lines)));
  }
}

std::optional<std::uint64_t> page_year(const CheckInput& input) {
  for (const auto& source : input.journals) {
    if (source.account != nullptr && source.account->page_year) return source.account->page_year;
  }
  return std::nullopt;
}

}  // namespace

Check check_period(const CheckInput& input) {
  Check check{"period", Status::Pass, std::string(texts::kPeriodTitle), {}, {}, 0};
  const auto years = years_of(input.journals);
  if (years.empty() || (years.size() == 1 && years.begin()->first.empty())) {
    check.status = Status::Warning;
    check.finding = texts::kPeriodNoYear;
    return check;
  }
  if (years.size() > 1) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kPeriodManyYears), joined(years));
    add_year_examples(check, years);
    return check;
  }
  const std::string_view year = years.begin()->first;
  if (const auto set = page_year(input); set && fmt::format("{}", *set) != year) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kPeriodPageYear), year, *set);
    add_year_examples(check, years);
    return check;
  }
  const auto detail_years = years_of(input.aux_details);
  if (!detail_years.empty() && (detail_years.size() > 1 || detail_years.begin()->first != year)) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kPeriodDetailYear), joined(detail_years), year);
    add_year_examples(check, detail_years, year);
    return check;
  }
  check.finding = fmt::format(fmt::runtime(texts::kPeriodPass), year);
  return check;
}

}  // namespace tabrivo::checks
