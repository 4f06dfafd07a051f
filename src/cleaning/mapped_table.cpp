#include "cleaning/mapped_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "cleaning/amount_column.h"
#include "cleaning/cleaning_texts.h"
#include "cleaning/grid_columns.h"
#include "cleaning/sheet_period.h"
#include "cleaning/keyword_filter.h"
#include "cleaning/row_accounting.h"
#include "common/amount.h"
#include "common/display_error.h"
#include "common/text.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {
namespace {

using common::DisplayError;

// Which grid columns survive the mapping, and under which names.
struct ColumnPlan {
  std::vector<std::size_t> positions;  // ascending grid positions
  std::vector<std::string> names;      // one per position
};

// Walks the records from the last to the first: a 其他 record removes the
// grid column its dataKey names; every other record puts its title in front
// of the names. The names then go, in order, to the columns left.
ColumnPlan plan_columns(const std::vector<ColumnsObject>& records, std::size_t grid_columns) {
  std::vector<bool> kept(grid_columns, true);
  std::deque<std::string> names;
  for (std::size_t idx = records.size(); idx-- > 0;) {
    const ColumnsObject& record = records[idx];
    if (record.label == kLabelOther) {
      if (record.data_key >= grid_columns || !kept[record.data_key]) {
        throw DisplayError(
            fmt::format(fmt::runtime(texts::kColumnsDroppedUnknown), idx + 1, record.data_key + 1));
      }
      kept[record.data_key] = false;
    } else {
      names.push_front(record.title);
    }
  }

  ColumnPlan plan;
  for (std::size_t position = 0; position < grid_columns; ++position) {
    if (kept[position]) plan.positions.push_back(position);
  }
  if (plan.positions.size() != names.size()) {
    throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsCountMismatch), names.size(),
                                   plan.positions.size()));
  }
  plan.names.assign(names.begin(), names.end());

  std::unordered_map<std::string_view, std::size_t> first_position;
  for (std::size_t k = 0; k < plan.names.size(); ++k) {
    const std::size_t grid_column = plan.positions[k] + 1;
    if (plan.names[k].empty()) {
      throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsEmptyTitle), grid_column));
    }
    const auto [it, inserted] = first_position.try_emplace(plan.names[k], grid_column);
    if (!inserted) {
      throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsDuplicateTitle), plan.names[k],
                                     it->second, grid_column));
    }
  }
  if (!first_position.contains(kAccountCode)) {
    throw DisplayError(std::string(texts::kColumnsNoAccountCode));
  }
  return plan;
}

// Rows [first, end) left after removing `before_num` rows at the top and
// `after_num` at the bottom. A negative before_num removes nothing.
std::pair<std::size_t, std::size_t> kept_row_range(std::size_t row_count,
                                                   const ClearingBalance& clearing) {
  const std::int64_t before = std::max<std::int64_t>(clearing.before_num.value_or(0), 0);
  const std::size_t first = std::min(static_cast<std::size_t>(before), row_count);
  const std::size_t left = row_count - first;
  const std::size_t after = static_cast<std::size_t>(
      std::min<std::uint64_t>(clearing.after_num.value_or(0), left));
  return {first, row_count - after};
}

// A text column of the kept rows, trimmed of spaces and double quotes.
table::Column trimmed_rows(const table::Column& raw, const std::vector<std::uint8_t>& keep) {
  table::TextColumnBuilder builder(raw.name(), raw.size());
  for (std::size_t row = 0; row < raw.size(); ++row) {
    if (keep[row] != 0) builder.append(common::trim_spaces_and_quotes(raw.text_at(row)));
  }
  return std::move(builder).finish();
}

// The sheet row of a grid row: counted from the sheet row of the grid's
// first row, through the caller's list when steps reshaped the grid.
std::uint32_t sheet_row_of(const common::RowAccount& account, std::size_t grid_row) {
  const std::uint32_t above = account.first_sheet_row - 1;
  if (grid_row < account.grid_rows.size()) return above + account.grid_rows[grid_row];
  return static_cast<std::uint32_t>(above + grid_row + 1);
}

// Rows the steps dropped: those of the sheet the caller's list skips.
void count_step_removals(common::RowAccount& account) {
  std::vector<std::uint8_t> listed(account.sheet_rows_before_steps + 1, 0);
  for (const auto row : account.grid_rows) {
    if (row < listed.size()) listed[row] = 1;
  }
  for (std::size_t row = 1; row < listed.size(); ++row) {
    if (listed[row] == 0) {
      account.rule(rules::kStepFilter).add(static_cast<std::uint32_t>(account.first_sheet_row - 1 + row));
    }
  }
}

// More rows than any sheet the readers accept (intake's grid limit).
constexpr std::size_t kMaxListedSheetRows = 50'000'000;

bool names_a_total(std::string_view text) noexcept {
  return text.find("合计") != std::string_view::npos || text.find("总计") != std::string_view::npos;
}

// Counts the rows a rule removed from the decoded columns, with their
// turnover, and remembers the last of them that reads as the sheet's total
// row. `first_grid_row` is the grid row of decoded row 0.
class RemovedRowCounter {
 public:
  RemovedRowCounter(const std::vector<table::Column>& raw, const ColumnPlan& plan,
                    std::size_t first_grid_row, common::RowAccount& account)
      : raw_(raw), first_grid_row_(first_grid_row), account_(account) {
    for (std::size_t k = 0; k < plan.names.size(); ++k) {
      if (plan.names[k] == kDebitTurnover) debit_ = k;
      if (plan.names[k] == kCreditTurnover) credit_ = k;
    }
  }

  // `with_amounts`: rows between the top and bottom removals are part of
  // what was read, so their turnover counts; the bottom rows are not.
  void count(std::string_view rule, std::size_t row, bool with_amounts) {
    const double debit = amount(debit_, row);
    const double credit = amount(credit_, row);
    const std::uint32_t sheet_row = sheet_row_of(account_, first_grid_row_ + row);
    if (with_amounts) {
      account_.rule(rule).add(sheet_row, debit, credit);
    } else {
      account_.rule(rule).add(sheet_row);
    }
    if (sheet_row > account_.total_row_number && is_total_row(row)) {
      account_.total_row = common::TurnoverTotals{debit, credit};
      account_.total_row_number = sheet_row;
    }
  }

 private:
  double amount(std::optional<std::size_t> position, std::size_t row) const {
    if (!position) return 0;
    return common::convert_amount(common::trim_spaces_and_quotes(raw_[*position].text_at(row)));
  }

  // A row naming 合计 or 总计 whose turnover cells hold a number.
  bool is_total_row(std::size_t row) const {
    if (!debit_ || !credit_) return false;
    const auto holds_number = [&](std::size_t position) {
      const std::string_view text = raw_[position].text_at(row);
      return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!holds_number(*debit_) && !holds_number(*credit_)) return false;
    return std::any_of(raw_.begin(), raw_.end(),
                       [&](const table::Column& column) { return names_a_total(column.text_at(row)); });
  }

  const std::vector<table::Column>& raw_;
  std::size_t first_grid_row_;
  common::RowAccount& account_;
  std::optional<std::size_t> debit_;
  std::optional<std::size_t> credit_;
};

// Title rows beyond these say nothing of the period.
constexpr std::size_t kPeriodRowsRead = 20;

// The file's name without its folder and extension.
std::string_view file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? path : path.substr(0, dot);
}

void read_period_from_titles(const common::GridRows& data, const GridShape& shape, std::size_t first_row,
                             std::size_t end_row, common::RowAccount& account);

// The period the sheet states: in the rows removed at the top, else in its
// sheet name, else in its file name ("科目余额表_202106.xlsx").
void read_period(const common::GridRows& data, const GridShape& shape, std::size_t first_row, std::size_t end_row,
                 common::RowAccount& account) {
  read_period_from_titles(data, shape, first_row, end_row, account);
  if (account.period) return;
  if (auto period = period_in_name(account.sheet)) {
    period->origin = common::PeriodOrigin::SheetName;
    account.period = std::move(period);
  } else if (auto named = period_in_name(file_stem(account.file))) {
    named->origin = common::PeriodOrigin::FileName;
    account.period = std::move(named);
  }
}

// In a title cell, or in the first kept row under a 期间/年度 heading. The
// first found counts.
void read_period_from_titles(const common::GridRows& data, const GridShape& shape, std::size_t first_row,
                             std::size_t end_row, common::RowAccount& account) {
  const std::size_t rows = std::min(first_row, kPeriodRowsRead);
  if (rows == 0) return;
  std::vector<std::size_t> positions(shape.column_count);
  for (std::size_t position = 0; position < positions.size(); ++position) positions[position] = position;
  const auto top = decode_grid_columns(data, positions, std::vector<std::string>(positions.size()), 0, rows);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < top.size(); ++column) {
      const std::string_view cell = top[column].text_at(row);
      if (is_period_heading(cell) && first_row < end_row) {
        const std::vector<std::size_t> heading_column{column};
        const std::vector<std::string> no_name(1);
        const auto below = decode_grid_columns(data, heading_column, no_name, first_row, first_row + 1);
        if (auto period = period_in_text(below.front().text_at(0), true)) {
          period->sheet_row = sheet_row_of(account, first_row);
          account.period = std::move(period);
          return;
        }
      }
      if (auto period = period_in_text(cell)) {
        period->sheet_row = sheet_row_of(account, row);
        account.period = std::move(period);
        return;
      }
    }
  }
}

table::Table build(const common::GridRows& data, simdjson::dom::array columns,
                   const ClearingBalance& clearing, common::RowAccount* account) {
  const GridShape shape = check_grid_shape(data);
  const ColumnPlan plan = plan_columns(read_columns_objects(columns), shape.column_count);

  // Only the kept columns and rows are decoded; what the mapping or the row
  // counts remove is never copied out of the document.
  const auto [first_row, end_row] = kept_row_range(shape.row_count, clearing);
  std::vector<table::Column> raw =
      decode_grid_columns(data, plan.positions, plan.names, first_row, end_row);
  const std::size_t rows = end_row - first_row;

  std::vector<std::uint8_t> keep(rows, 1);
  const auto position_of = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto it = std::find(plan.names.begin(), plan.names.end(), name);
    if (it == plan.names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - plan.names.begin());
  };

  std::optional<RemovedRowCounter> counter;
  if (account != nullptr) {
    // A list that does not fit the grid cannot say where its rows came from.
    if (account->grid_rows.size() != shape.row_count || account->sheet_rows_before_steps > kMaxListedSheetRows) {
      account->grid_rows.clear();
    }
    if (account->first_sheet_row == 0 || account->first_sheet_row > kMaxListedSheetRows) account->first_sheet_row = 1;
    account->rows_in_sheet = account->grid_rows.empty()
                                 ? shape.row_count
                                 : std::max(account->sheet_rows_before_steps, shape.row_count);
    account->page_year = clearing.year;
    if (!account->grid_rows.empty()) count_step_removals(*account);
    for (std::size_t row = 0; row < first_row; ++row) {
      account->rule(rules::kTopRows).add(sheet_row_of(*account, row));
    }
    read_period(data, shape, first_row, end_row, *account);
    if (end_row < shape.row_count) {
      // Only the few bottom rows are decoded again, every column of them:
      // a total row often says 合计 in a column the mapping leaves out.
      ColumnPlan whole;
      for (std::size_t position = 0; position < shape.column_count; ++position) {
        whole.positions.push_back(position);
        const auto mapped = std::find(plan.positions.begin(), plan.positions.end(), position);
        whole.names.push_back(mapped == plan.positions.end() ? std::string()
                                                             : plan.names[mapped - plan.positions.begin()]);
      }
      const auto bottom = decode_grid_columns(data, whole.positions, whole.names, end_row, shape.row_count);
      RemovedRowCounter bottom_counter(bottom, whole, end_row, *account);
      for (std::size_t row = 0; row < shape.row_count - end_row; ++row) {
        bottom_counter.count(rules::kBottomRows, row, false);
      }
    }
    counter.emplace(raw, plan, first_row, *account);
  }

  const table::Column& codes = raw[*position_of(kAccountCode)];
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string_view code = codes.text_at(row);
    if (code.empty() || code == "null") {
      keep[row] = 0;
      if (counter) counter->count(rules::kEmptyCode, row, true);
    }
  }

  if (const auto searched = position_of(clearing.column_name);
      searched && !clearing.keywords.empty()) {
    const auto matched = KeywordFilter(clearing.keywords).matching_rows(raw[*searched]);
    for (std::size_t row = 0; row < rows; ++row) {
      if (keep[row] != 0 && matched[row]) {
        keep[row] = 0;
        if (counter) counter->count(rules::kKeyword, row, true);
      }
    }
  }

  table::Table mapped;
  for (auto& column : raw) {
    mapped.add_column(trimmed_rows(column, keep));
    column = table::Column();  // release the raw texts as soon as possible
  }
  convert_amount_column(mapped, kDebitTurnover);
  convert_amount_column(mapped, kCreditTurnover);
  if (account != nullptr) {
    table::Int32ColumnBuilder numbers(std::string(kSourceRow), mapped.row_count());
    for (std::size_t row = 0; row < rows; ++row) {
      if (keep[row] != 0) numbers.append(static_cast<std::int32_t>(sheet_row_of(*account, first_row + row)));
    }
    mapped.add_column(std::move(numbers).finish());
  }
  return mapped;
}

}  // namespace

table::Table build_mapped_table(const common::GridRows& data, simdjson::dom::array columns,
                                const ClearingBalance& clearing) {
  return build(data, columns, clearing, nullptr);
}

table::Table build_mapped_table(const common::GridRows& data, simdjson::dom::array columns,
                                const ClearingBalance& clearing, common::RowAccount& account) {
  return build(data, columns, clearing, &account);
}

}  // namespace tabrivo::cleaning
