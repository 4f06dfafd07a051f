#include "mapping/derived_cells.h"

#include <algorithm>

#include <re2/re2.h>

#include <cmath>

#include "mapping/mapping_texts.h"
#include "common/cell_text.h"
#include "common/display_error.h"
#include "common/json.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kCode = "科目编号";
constexpr std::string_view kDirection = "借贷方向";
constexpr std::string_view kPostingDate = "记账时间";
constexpr std::string_view kYear = "会计年";
constexpr std::string_view kMonth = "会计月";
constexpr std::string_view kDay = "会计日";
constexpr std::string_view kVoucherType = "凭证种类";
constexpr std::string_view kItemTypeCode = "核算项目类型编号";
constexpr std::string_view kItemTypeName = "核算项目类型名称";
constexpr std::string_view kDayWhenMissing = "28";

std::vector<simdjson::dom::array> rows_of(simdjson::dom::array grid) {
  std::vector<simdjson::dom::array> rows;
  for (simdjson::dom::element row : grid) {
    simdjson::dom::array cells;
    // Rows that are not lists read as empty rows; the cleaning rejects them.
    if (row.get_array().get(cells)) {
      rows.emplace_back();
    } else {
      rows.push_back(cells);
    }
  }
  return rows;
}

std::optional<simdjson::dom::element> cell_at(simdjson::dom::array row, std::size_t column) {
  simdjson::dom::element cell;
  if (row.at(column).get(cell)) return std::nullopt;
  return cell;
}

std::string cell_text_at(simdjson::dom::array row, std::size_t column) {
  const auto cell = cell_at(row, column);
  return cell ? page_cell_text(*cell) : std::string();
}

class Columns {
 public:
  Columns(const std::vector<std::string>& titles, std::vector<DerivedColumn>& appended)
      : titles_(titles), appended_(appended) {}

  std::optional<std::size_t> find(std::string_view title) const {
    for (std::size_t index = 0; index < titles_.size(); ++index) {
      if (titles_[index] == title) return index;
    }
    return std::nullopt;
  }

  DerivedColumn& append(std::string_view title, std::string_view label) {
    const std::size_t before = titles_.size() + appended_.size();
    appended_.push_back(DerivedColumn{AppendedColumn{std::string(title), label, before + 1}});
    return appended_.back();
  }

  void append_same(std::string_view title, std::string_view label, std::string text) {
    append(title, label).same_text = std::move(text);
  }

 private:
  const std::vector<std::string>& titles_;
  std::vector<DerivedColumn>& appended_;
};

std::string year_text(const DerivationParameters& parameters) {
  return parameters.year ? common::integer_text(*parameters.year) : std::string();
}

bool is_kept(std::size_t index, std::size_t row_count, const DerivationParameters& parameters) {
  const auto row = static_cast<std::int64_t>(index);
  return row >= parameters.before_num &&
         row < static_cast<std::int64_t>(row_count) - parameters.after_num;
}

void derive_direction(Columns& columns, const std::vector<simdjson::dom::array>& rows,
                      const DerivationParameters& parameters) {
  if (columns.find(kDirection)) return;
  if (!parameters.use_directions) throw common::DisplayError(std::string(texts::kNoDirection));
  const auto code_column = columns.find(kCode);
  auto& direction = columns.append(kDirection, kRequiredLabel);
  direction.values.reserve(rows.size());
  for (const auto& row : rows) {
    const std::string code = code_column ? cell_text_at(row, *code_column) : std::string();
    direction.values.emplace_back(account_direction(code, parameters.directions).direction);
  }
}

// The year and month of a posting date: the first run of four digits, an
// optional hyphen or slash, two digits, an optional hyphen or slash and two
// digits.
std::optional<std::pair<std::string, std::string>> posting_year_month(std::string_view date) {
  static const RE2 kDatePattern(R"((\d{4})[-/]?(\d{2})[-/]?\d{2})");
  std::string year;
  std::string month;
  if (!RE2::PartialMatch(date, kDatePattern, &year, &month)) return std::nullopt;
  return std::pair{std::move(year), std::move(month)};
}

void derive_dates(MappingPage page, Columns& columns,
                  const std::vector<simdjson::dom::array>& rows,
                  const DerivationParameters& parameters) {
  const auto posting_date = columns.find(kPostingDate);
  const auto year = columns.find(kYear);
  const auto month = columns.find(kMonth);

  if (posting_date) {
    if (year && month) return;
    // Each row's year and month are its date's, whatever year the page is
    // set to: a journal of 2019 is booked in 2019. The page's year serves
    // only a row whose date does not read while its month is mapped.
    const std::string parameter_year = year_text(parameters);
    std::vector<std::optional<std::string>> years;
    std::vector<std::optional<std::string>> months;
    years.reserve(rows.size());
    months.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (!is_kept(index, rows.size(), parameters)) {
        years.emplace_back(std::nullopt);
        months.emplace_back(std::nullopt);
        continue;
      }
      auto found = posting_year_month(cell_text_at(rows[index], *posting_date));
      if (!found && !month) throw common::DisplayError(std::string(texts::kBadPostingDate));
      years.emplace_back(found ? std::move(found->first) : parameter_year);
      months.emplace_back(found ? std::optional(std::move(found->second)) : std::nullopt);
    }
    if (!year) columns.append(kYear, kIfPresentLabel).values = std::move(years);
    if (!month) columns.append(kMonth, kIfPresentLabel).values = std::move(months);
    return;
  }

  if (month) {
    const auto day = columns.find(kDay);
    if (!year) columns.append_same(kYear, kIfPresentLabel, year_text(parameters));
    auto& dates = columns.append(kPostingDate, kIfPresentLabel);
    dates.values.reserve(rows.size());
    const std::string parameter_year = year_text(parameters);
    for (const auto& row : rows) {
      std::string date = year ? cell_text_at(row, *year) : parameter_year;
      date += '-';
      date += cell_text_at(row, *month);
      date += '-';
      date += day ? cell_text_at(row, *day) : std::string(kDayWhenMissing);
      dates.values.emplace_back(std::move(date));
    }
    return;
  }

  throw common::DisplayError(std::string(page == MappingPage::Journal ? texts::kJournalNeedsDate
                                                                      : texts::kDetailNeedsDate));
}

// A column that holds the item type (a 固定值 step) replaces the parameter.
void append_item_type(Columns& columns, const DerivationParameters& parameters) {
  if (!columns.find(kItemTypeCode)) columns.append_same(kItemTypeCode, kRequiredLabel, parameters.account_num);
  if (!columns.find(kItemTypeName)) columns.append_same(kItemTypeName, kRequiredLabel, parameters.account_name);
}

void append_voucher_type(Columns& columns) {
  if (!columns.find(kVoucherType)) {
    columns.append_same(kVoucherType, kIfPresentLabel, std::string(texts::kDefaultVoucherType));
  }
}

}  // namespace

std::string page_cell_text(simdjson::dom::element cell) {
  switch (cell.type()) {
    case simdjson::dom::element_type::STRING:
      return std::string(cell.get_string().value_unsafe());
    case simdjson::dom::element_type::INT64:
      return common::integer_text(cell.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
      return std::to_string(cell.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: {
      const double value = cell.get_double().value_unsafe();
      // Whole numbers read as such: 3.0 is the month 3.
      if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return common::integer_text(static_cast<std::int64_t>(value));
      }
      return common::double_text(value);
    }
    case simdjson::dom::element_type::BOOL:
      return cell.get_bool().value_unsafe() ? "true" : "false";
    default:
      return {};
  }
}

bool lacks_directions(MappingPage page, const std::vector<std::string>& titles,
                      const DerivationParameters& parameters) {
  if (page != MappingPage::Balance || parameters.use_directions) return false;
  return std::find(titles.begin(), titles.end(), kDirection) == titles.end();
}

std::vector<DerivedColumn> derive_cells(MappingPage page, const std::vector<std::string>& titles,
                                        simdjson::dom::array grid,
                                        const DerivationParameters& parameters) {
  std::vector<DerivedColumn> appended;
  Columns columns(titles, appended);
  const auto rows = rows_of(grid);
  switch (page) {
    case MappingPage::Balance:
      if (lacks_directions(page, titles, parameters)) throw common::DisplayError(std::string(texts::kNoDirection));
      derive_direction(columns, rows, parameters);
      break;
    case MappingPage::Journal:
      derive_dates(page, columns, rows, parameters);
      append_voucher_type(columns);
      break;
    case MappingPage::AuxBalance:
      append_item_type(columns, parameters);
      break;
    case MappingPage::AuxDetail:
      derive_dates(page, columns, rows, parameters);
      append_item_type(columns, parameters);
      append_voucher_type(columns);
      break;
  }
  return appended;
}

std::string grid_with_derived_columns(simdjson::dom::array grid,
                                      const std::vector<DerivedColumn>& columns) {
  if (columns.empty()) return simdjson::to_string(grid);

  // Cells of the same text on every row are encoded once.
  std::vector<std::string> same_cells;
  for (const auto& column : columns) {
    same_cells.push_back(column.same_text ? Json(*column.same_text).dump() : std::string());
  }
  std::string out = "[";
  std::size_t index = 0;
  for (simdjson::dom::element row : grid) {
    if (index > 0) out += ',';
    std::string row_text = simdjson::to_string(row);
    row_text.pop_back();  // the closing bracket
    out += row_text;
    bool first = row_text.size() == 1;  // "[" of an empty row
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (!first) out += ',';
      first = false;
      if (columns[column].same_text) {
        out += same_cells[column];
      } else {
        const auto& value = columns[column].values[index];
        out += value ? Json(*value).dump() : "null";
      }
    }
    out += ']';
    ++index;
  }
  out += ']';
  return out;
}

}  // namespace tabrivo::mapping
