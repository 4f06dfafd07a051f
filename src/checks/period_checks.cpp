/*
 * Checks that the journal, the auxiliary details and the balance speak of the same period. Lines
 * are grouped by the text of their year, and check_period then goes through its comparisons from
 * the most basic to the most specific, returning at the first that settles the result. That order
 * matters: the later steps take the first key of the year map as the journal's one year, which
 * holds only once the empty and many-year cases have returned. The balance's period comes last, as
 * it needs a year that reads as a number.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {
namespace {

// How many lines carry one year, and where the first of them stands, so that an example can point
// to it.
struct YearLines {
  std::size_t lines = 0;
  const SourceTable* source = nullptr;
  std::size_t first_row = 0;
};

// Groups the lines of the given sources by year text, unparsed: "23" and "2023" are two years, and
// blank cells gather under an empty key. The map's ordering makes the joined list come out sorted
// by text.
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
        // Inserting into a std::map leaves its other nodes in place, so this pointer stays good
        // until the year changes.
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
    // For the auxiliary details the journal's own year is passed here, so the examples show the
    // lines that disagree with it.
    if (year == except) continue;
    check.add_case(example_at(*lines.source, lines.first_row, {},
                              fmt::format(fmt::runtime(texts::kPeriodExample), year, lines.lines)));
  }
}

// The year set for the journals, taken from the first one whose account carries it; empty when
// none does.
std::optional<std::uint64_t> page_year(const CheckInput& input) {
  for (const auto& source : input.journals) {
    if (source.account != nullptr && source.account->page_year) return source.account->page_year;
  }
  return std::nullopt;
}

// Null when there is no balance, it has no account, or the account has no period. Otherwise the
// pointer leads into the input's own account, so nothing is copied and it must not outlive that.
const common::SheetPeriod* balance_period(const CheckInput& input) {
  if (!input.balance || input.balance->account == nullptr || !input.balance->account->period) return nullptr;
  return &*input.balance->account->period;
}

// The journal's first and last 会计月 (0 and 0 when none reads as a month).
std::pair<std::uint32_t, std::uint32_t> month_span(const std::vector<SourceTable>& sources) {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  for (const auto& source : sources) {
    const ColumnReader column(*source.table, "会计月");
    std::string_view previous;
    for (std::size_t row = 0; row < source.table->row_count(); ++row) {
      const std::string_view text = column.text(row);
      if (row > 0 && text == previous) continue;  // months come in long runs
      previous = text;
      std::uint32_t month = 0;
      for (const char c : text) {
        // Testing month > 12 before the next digit is added bounds the value at 129, so long digit
        // strings cannot overflow. "2023" goes 2, 20 and is then given up as 0, while "012" reads
        // as 12.
        if (c < '0' || c > '9' || month > 12) {
          month = 0;
          break;
        }
        month = month * 10 + static_cast<std::uint32_t>(c - '0');
      }
      if (month < 1 || month > 12) continue;
      // 0 stands for no month found yet, which is why the minimum needs its own test and the
      // maximum does not.
      if (first == 0 || month < first) first = month;
      last = std::max(last, month);
    }
  }
  return {first, last};
}

// Whether the period the balance names holds the journal's year (and, when
// it names a span of months, the journal's months). A single month is not
// compared by month: exports of the whole year are often titled by the last.
std::optional<std::string> journal_outside(const CheckInput& input, const common::SheetPeriod& period,
                                           std::uint32_t year) {
  // Both end years belong to the period. A returned text describes the journal's side of the
  // conflict; nullopt means there is nothing to object to.
  if (year < period.first_year || year > period.last_year) {
    return fmt::format(fmt::runtime(texts::kPeriodJournalYear), year);
  }
  // January to December 2023 is a span and gets compared; December 2023 to December 2023 is a
  // single month and does not. A month of 0 at either end means that the title gave no month
  // there.
  const bool names_months = period.first_month != 0 && period.last_month != 0 &&
                            (period.first_year != period.last_year || period.first_month != period.last_month);
  if (!names_months) return std::nullopt;
  const auto [first, last] = month_span(input.journals);
  if (first == 0) return std::nullopt;
  // Each month limit applies just in its own end year. For July 2022 to June 2023, a 2023 journal
  // with months 1 to 12 fails because 12 > 6, while its first month is not held against July.
  const bool before = year == period.first_year && first < period.first_month;
  const bool after = year == period.last_year && last > period.last_month;
  if (!before && !after) return std::nullopt;
  return fmt::format(fmt::runtime(texts::kPeriodJournalMonths), year, first, last);
}

// "2023年", "2023年12月", "2023年1月至2023年12月": the period as read, in
// one form whatever the title's wording.
std::string period_text(const common::SheetPeriod& period) {
  const auto point = [](std::uint32_t year, std::uint32_t month) {
    return month == 0 ? fmt::format(fmt::runtime(texts::kPeriodJournalYear), year)
                      : fmt::format(fmt::runtime(texts::kPeriodYearMonth), year, month);
  };
  const std::string first = point(period.first_year, period.first_month);
  const std::string last = point(period.last_year, period.last_month);
  // Equal ends collapse into one, so a whole year or a single month is not written as a span from
  // itself to itself.
  return first == last ? first : first + std::string(texts::kPeriodSpanJoin) + last;
}

// Where the balance states its period: "第2行", "工作表名", "文件名".
std::string origin_text(const common::SheetPeriod& period) {
  switch (period.origin) {
    case common::PeriodOrigin::SheetName: return std::string(texts::kPeriodFromSheetName);
    case common::PeriodOrigin::FileName: return std::string(texts::kPeriodFromFileName);
    case common::PeriodOrigin::Title: break;
  }
  return fmt::format(fmt::runtime(texts::kPeriodFromTitleRow), period.sheet_row);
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
  // Compared as text, so a set year of 2023 does not match a journal that writes "23".
  if (const auto set = page_year(input); set && fmt::format("{}", *set) != year) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kPeriodPageYear), year, *set);
    add_year_examples(check, years);
    return check;
  }
  const auto detail_years = years_of(input.aux_details);
  // Two years in the details fail even when one of them is the journal's; without detail lines the
  // step is passed over.
  if (!detail_years.empty() && (detail_years.size() > 1 || detail_years.begin()->first != year)) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kPeriodDetailYear), joined(detail_years), year);
    add_year_examples(check, detail_years, year);
    return check;
  }
  const auto* stated = balance_period(input);
  // Requiring exactly four digits keeps the conversion below free of stray characters and of
  // overflow.
  const bool year_reads = year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (stated && year_reads) {
    std::uint32_t number = 0;
    for (const char c : year) number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (const auto outside = journal_outside(input, *stated, number)) {
      check.status = Status::Fail;
      check.finding = fmt::format(fmt::runtime(texts::kPeriodBalanceDiffers), *outside, period_text(*stated),
                                  origin_text(*stated));
      // This case points to the balance; the journal's lines follow as further examples, so both
      // sides of the conflict can be looked up.
      check.add_case(Example{input.balance->file, input.balance->sheet, stated->sheet_row, {},
                             fmt::format(fmt::runtime(texts::kPeriodBalanceExample), period_text(*stated),
                                         origin_text(*stated))});
      add_year_examples(check, years);
      return check;
    }
  }
  if (stated && !year_reads) {
    // "23" cannot be held against "2023年1月至2023年12月": not a pass.
    check.not_checked(fmt::format(fmt::runtime(texts::kPeriodYearUnread), year));
    return check;
  }
  if (input.balance && !stated) {
    // The journal agrees with itself, but the period the balance covers was
    // compared with nothing: a year apart would pass unseen.
    check.not_checked(fmt::format(fmt::runtime(texts::kPeriodBalanceUnstated), year));
    return check;
  }
  // Two situations are left here: the balance's period holds the journal's year, or there is no
  // balance at all. The second clause is added for the first of them.
  check.finding = fmt::format(fmt::runtime(texts::kPeriodPass), year) +
                  (stated ? fmt::format(fmt::runtime(texts::kPeriodBalanceAgrees), period_text(*stated),
                                        origin_text(*stated))
                          : std::string());
  return check;
}

}  // namespace tabrivo::checks
