/*
 * Runs a list of steps over a sheet's rows, filling cells in place, appending new ones at the end
 * of each row or dropping rows. apply_steps() checks the columns, builds a Sheet that brings the
 * rows to one width, passes it the steps in order and moves the result out. The rows, their sheet
 * row numbers and the names of added fields are separate lists that the steps have to keep in
 * line. Order matters: a filter run before a fill can remove the row whose value the fill would
 * have copied.
 */
#include "steps/apply_steps.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/text.h"
#include "steps/cell_splits.h"
#include "steps/steps_texts.h"

namespace tabrivo::steps {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) {
    if (!text.empty()) text += "、";
    text += word;
  }
  return text;
}

bool contains(const std::vector<std::string>& words, std::string_view text) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

class Sheet {
 public:
  Sheet(std::vector<Row> rows, const StepContext& context) : rows_(std::move(rows)), context_(context) {
    numbers_.reserve(rows_.size());
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      // Longer rows are cut as well as shorter ones padded, so the first added cell is at index
      // column_count in each row.
      rows_[index].resize(context.column_count);
      numbers_.push_back(context.first_row_number + index);
    }
  }

  void apply(const Step& step) {
    // The kind held in the variant picks the run() overload; a new kind of step needs one of its
    // own to compile.
    std::visit([&](const auto& operation) { run(operation, step); }, step.operation);
  }

  SteppedRows finish() && { return SteppedRows{std::move(rows_), std::move(added_), std::move(numbers_)}; }

 private:
  void run(const FillDown& fill, const Step&) {
    for (const auto column : fill.columns) {
      // The last filled cell above in this column. It stays valid because no row is resized here.
      // A, blank, blank, B becomes A, A, A, B; blanks before the first filled cell stay blank.
      const Cell* above = nullptr;
      for (auto& row : rows_) {
        if (is_blank(row[column])) {
          if (above) row[column] = *above;
        } else {
          above = &row[column];
        }
      }
    }
  }

  void run(const SplitByDirection& split, const Step& step) {
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      auto& row = rows_[index];
      const std::string word(common::trim_white_space(cell_text(row[split.direction])));
      // A copy, since the credit case appends a zero first, which can move the row's cells.
      const Cell amount = row[split.amount];
      // Debit goes in before credit: an amount of 50 becomes 50, 0 for a debit word and 0, 50 for
      // a credit word. A word in both lists counts as debit.
      if (contains(split.debit_words, word)) {
        row.push_back(amount);
        row.emplace_back(std::int64_t{0});
      } else if (contains(split.credit_words, word)) {
        row.emplace_back(std::int64_t{0});
        row.push_back(amount);
      } else {
        throw common::DisplayError(fmt::format(
            fmt::runtime(texts::kUnknownDirection), numbers_[index], split.direction, word,
            fmt::format(fmt::runtime(texts::kDirectionWords), joined(split.debit_words),
                        joined(split.credit_words))));
      }
    }
    added(step);
  }

  void run(const SplitCodeName& split, const Step& step) {
    for (auto& row : rows_) {
      auto parts = split_code_name(cell_text(row[split.column]));
      row.emplace_back(std::move(parts.first));
      row.emplace_back(std::move(parts.second));
    }
    // Two cells were added to each row, so step.into has to name two fields, in the order of the
    // parts.
    added(step);
  }

  void run(const SplitVoucher& split, const Step& step) {
    for (auto& row : rows_) {
      auto parts = split_voucher(cell_text(row[split.column]));
      row.emplace_back(std::move(parts.first));
      row.emplace_back(std::move(parts.second));
    }
    added(step);
  }

  static bool matches(const RowFilter& filter, const Cell& cell) {
    switch (filter.match) {
      case RowFilter::Match::Empty:
        return is_blank(cell);
      case RowFilter::Match::NonEmpty:
        return !is_blank(cell);
      case RowFilter::Match::Equals:
        // Compares the trimmed text, while the pattern below sees it untrimmed and may match any
        // part of it: unless anchored, 合计 also matches 本月合计.
        return contains(filter.equals, common::trim_white_space(cell_text(cell)));
      case RowFilter::Match::Pattern:
        return RE2::PartialMatch(cell_text(cell), *filter.pattern);
    }
    return false;
  }

  void run(const RowFilter& filter, const Step&) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      // With keep set the matching rows stay; without it they are the ones dropped.
      if (matches(filter, rows_[index][filter.column]) != filter.keep) continue;
      // Kept rows close up in their old order. If sheet rows 7, 8 and 9 lose 8, row 9 moves to
      // index 1 and numbers_ becomes 7, 9. The check avoids moving a row onto itself.
      if (kept != index) {
        rows_[kept] = std::move(rows_[index]);
        numbers_[kept] = numbers_[index];
      }
      ++kept;
    }
    rows_.resize(kept);
    numbers_.resize(kept);
  }

  void run(const Constant& constant, const Step& step) {
    for (auto& row : rows_) row.emplace_back(constant.value);
    added(step);
  }

  void run(const Period& period, const Step& step) {
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      auto& row = rows_[index];
      // Empty without a date column; the period then rests on its own cell and the fallback year.
      const std::string date = context_.date_column ? cell_text(row[*context_.date_column]) : std::string();
      const auto reading = read_period(row[period.column], date, context_.fallback_year);
      if (!reading.value) {
        const auto text = cell_text(row[period.column]);
        const auto message = reading.problem == PeriodProblem::Ambiguous ? texts::kAmbiguousPeriod
                             : reading.problem == PeriodProblem::NoYear ? texts::kPeriodWithoutYear
                                                                         : texts::kBadPeriod;
        throw common::DisplayError(fmt::format(fmt::runtime(message), numbers_[index], period.column, text));
      }
      // Year before month, the order step.into has to follow.
      row.emplace_back(reading.value->year);
      row.emplace_back(std::int64_t{reading.value->month});
    }
    added(step);
  }

  // Runs once per step, not per row, so the fields are named even when no rows are left.
  void added(const Step& step) { added_.insert(added_.end(), step.into.begin(), step.into.end()); }

  std::vector<Row> rows_;
  std::vector<std::size_t> numbers_;
  std::vector<std::string> added_;
  // Held by reference, so the context has to outlive the Sheet.
  const StepContext& context_;
};

}  // namespace

SteppedRows apply_steps(std::vector<Row> rows, const std::vector<Step>& steps,
                        const StepContext& context) {
  // Comes first because the steps index cells without a range check of their own.
  check_columns(steps, context.column_count);
  Sheet sheet(std::move(rows), context);
  for (const auto& step : steps) sheet.apply(step);
  return std::move(sheet).finish();
}

}  // namespace tabrivo::steps
