/*
 * Fills in the columns a mapping page needs and the sheet lacks: directions, dates, item types and
 * voucher type. derive_cells picks the helpers for the page; each looks for a title through
 * Columns and appends what is missing, as one text for all rows or as one value per row. Cells are
 * read through visit_row_texts, which reports every row in order, so the values line up with the
 * grid's rows. grid_with_derived_columns depends on that when it writes them behind each row's own
 * cells.
 */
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
// Every month has a 28th, February included, so a date built without a day column still names an
// existing day.
constexpr std::string_view kDayWhenMissing = "28";

// Keeps references to both vectors, which must outlive it. find looks only at the sheet's titles,
// so a column appended here is not found by a later call.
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

  // The reference holds only until the next append, which may move the vector's elements.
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

// With 10 rows, 2 cut before and 1 after, rows 2 to 8 are kept. The signed comparison keeps none
// when the cuts exceed the row count.
bool is_kept(std::size_t index, std::size_t row_count, const DerivationParameters& parameters) {
  const auto row = static_cast<std::int64_t>(index);
  return row >= parameters.before_num &&
         row < static_cast<std::int64_t>(row_count) - parameters.after_num;
}

void derive_direction(Columns& columns, const common::GridRows& rows, const DerivationParameters& parameters) {
  if (columns.find(kDirection)) return;
  if (!parameters.use_directions) throw common::DisplayError(std::string(texts::kNoDirection));
  const auto code_column = columns.find(kCode);
  auto& direction = columns.append(kDirection, kRequiredLabel);
  direction.values.reserve(rows.row_count());
  // Every row gets a value, the cut ones too, so that values[i] belongs to grid row i. Without a
  // code column texts[0] is empty on each row.
  visit_row_texts(rows, 0, rows.row_count(), {code_column},
                  [&](std::size_t, const std::vector<std::string>& texts) {
                    direction.values.emplace_back(account_direction(texts[0], parameters.directions).direction);
                  });
}

// The year and month of a posting date: the first run of four digits, an
// optional hyphen or slash, two digits, an optional hyphen or slash and two
// digits.
std::optional<std::pair<std::string, std::string>> posting_year_month(std::string_view date) {
  // Compiled once, on first use. The match may start anywhere in the text, so "2019-03-15 10:00"
  // and "20190315" both give 2019 and 03, while "2019/3/5" does not match for want of two-digit
  // parts.
  static const RE2 kDatePattern(R"((\d{4})[-/]?(\d{2})[-/]?\d{2})");
  std::string year;
  std::string month;
  if (!RE2::PartialMatch(date, kDatePattern, &year, &month)) return std::nullopt;
  return std::pair{std::move(year), std::move(month)};
}

// With a posting date column, the missing year and month are read from it; without one, the date
// is put together from the month, with the year and day from columns or defaults. With neither a
// date nor a month there is nothing to start from, and it throws.
void derive_dates(MappingPage page, Columns& columns, const common::GridRows& rows,
                  const DerivationParameters& parameters) {
  const auto posting_date = columns.find(kPostingDate);
  const auto year = columns.find(kYear);
  const auto month = columns.find(kMonth);
  const std::size_t row_count = rows.row_count();

  if (posting_date) {
    if (year && month) return;
    // Each row's year and month are its date's, whatever year the page is
    // set to: a journal of 2019 is booked in 2019. The page's year serves
    // only a row whose date does not read while its month is mapped.
    const std::string parameter_year = year_text(parameters);
    std::vector<std::optional<std::string>> years;
    std::vector<std::optional<std::string>> months;
    years.reserve(row_count);
    months.reserve(row_count);
    visit_row_texts(rows, 0, row_count, {posting_date}, [&](std::size_t index, const std::vector<std::string>& texts) {
      // Cut rows get null and their dates are not read; otherwise a heading above the data would
      // stop the whole derivation as a bad date.
      if (!is_kept(index, row_count, parameters)) {
        years.emplace_back(std::nullopt);
        months.emplace_back(std::nullopt);
        return;
      }
      auto found = posting_year_month(texts[0]);
      if (!found && !month) throw common::DisplayError(std::string(texts::kBadPostingDate));
      // An unreadable date gets this far only when the month is mapped, and then the year is not,
      // or the function would have returned above. So the page's year is used, and the empty month
      // beside it is never appended.
      years.emplace_back(found ? std::move(found->first) : parameter_year);
      months.emplace_back(found ? std::optional(std::move(found->second)) : std::nullopt);
    });
    if (!year) columns.append(kYear, kIfPresentLabel).values = std::move(years);
    if (!month) columns.append(kMonth, kIfPresentLabel).values = std::move(months);
    return;
  }

  if (month) {
    const auto day = columns.find(kDay);
    if (!year) columns.append_same(kYear, kIfPresentLabel, year_text(parameters));
    // Taken only after the year column has been appended, because another append could leave this
    // reference dangling.
    auto& dates = columns.append(kPostingDate, kIfPresentLabel);
    dates.values.reserve(row_count);
    const std::string parameter_year = year_text(parameters);
    visit_row_texts(rows, 0, row_count, {year, month, day}, [&](std::size_t, const std::vector<std::string>& texts) {
      // The parts are joined as their cells read, without padding: year 2019, month 3 and no day
      // column give "2019-3-28".
      std::string date = year ? texts[0] : parameter_year;
      date += '-';
      date += texts[1];
      date += '-';
      date += day ? texts[2] : std::string(kDayWhenMissing);
      dates.values.emplace_back(std::move(date));
    });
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

std::string page_cell_text(const common::GridCell& cell) {
  using Kind = common::GridCell::Kind;
  switch (cell.kind) {
    case Kind::Text:
      return std::string(cell.text);
    case Kind::Integer:
      return common::integer_text(cell.integer);
    case Kind::Unsigned:
      return std::to_string(cell.unsigned_integer);
    case Kind::Number: {
      const double value = cell.number;
      // Whole numbers read as such: 3.0 is the month 3.
      if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return common::integer_text(static_cast<std::int64_t>(value));
      }
      return common::double_text(value);
    }
    case Kind::Boolean:
      return cell.boolean ? "true" : "false";
    case Kind::Empty:
      break;
  }
  return {};
}

// Calls `use` once for each row from first up to end, in order, with one text per entry of
// `columns`; an entry without a column gives an empty text. The vector passed is reused for the
// next row, so a caller that keeps it must copy it.
void visit_row_texts(const common::GridRows& rows, std::size_t first, std::size_t end,
                     const std::vector<std::optional<std::size_t>>& columns,
                     const std::function<void(std::size_t row, const std::vector<std::string>& texts)>& use) {
  end = std::min(end, rows.row_count());
  std::vector<std::size_t> positions;
  for (const auto& column : columns) {
    if (column) positions.push_back(*column);
  }
  // The grid is asked for each position once, in ascending order, and slot_of leads back from the
  // caller's order. Columns {7, none, 2, 7} give positions {2, 7} and slots {1, 0, 0, 1}, where
  // the slot of the missing one is never read.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<std::size_t> slot_of(columns.size(), 0);
  for (std::size_t index = 0; index < columns.size(); ++index) {
    if (columns[index]) slot_of[index] = std::lower_bound(positions.begin(), positions.end(), *columns[index]) - positions.begin();
  }

  std::vector<std::string> cells(positions.size());
  std::vector<std::string> texts(columns.size());
  const auto hand_over = [&](std::size_t row) {
    for (std::size_t index = 0; index < columns.size(); ++index) {
      // Copied: two of `columns` may name the same position.
      texts[index] = columns[index] ? cells[slot_of[index]] : std::string();
    }
    // Cleared so that a cell missing from the next row reads as empty instead of repeating this
    // row's text.
    for (auto& cell : cells) cell.clear();
    use(row, texts);
  };
  // Rows come in order, each with the cells it holds; a row without any of
  // them (a short row, or no list) still gets its empty texts.
  std::size_t pending = first;
  bool holding = false;
  rows.visit(first, end, positions, [&](std::size_t row, std::size_t index, const common::GridCell& cell) {
    // A cell of another row shows that the held row is complete. If of rows 0 to 3 only row 2 has
    // cells, its first cell sends out rows 0 and 1 empty, and the code after the visit sends out
    // rows 2 and 3.
    if (holding && row != pending) {
      hand_over(pending++);
      holding = false;
    }
    while (pending < row) hand_over(pending++);
    cells[index] = page_cell_text(cell);
    holding = true;
  });
  if (holding) hand_over(pending++);
  while (pending < end) hand_over(pending++);
}

// The condition on which derive_cells refuses a balance, so a caller can test for it without
// catching the error.
bool lacks_directions(MappingPage page, const std::vector<std::string>& titles,
                      const DerivationParameters& parameters) {
  if (page != MappingPage::Balance || parameters.use_directions) return false;
  return std::find(titles.begin(), titles.end(), kDirection) == titles.end();
}

// The order of the helpers is the order of the appended columns, and so of the cells written
// behind each row.
std::vector<DerivedColumn> derive_cells(MappingPage page, const std::vector<std::string>& titles,
                                        const common::GridRows& rows, const DerivationParameters& parameters) {
  std::vector<DerivedColumn> appended;
  Columns columns(titles, appended);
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

// Each row of the grid must be an array, and each column without same_text needs a value for every
// row.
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
    // Reopens the row to add cells: [1001,5] with the direction 借 becomes [1001,5,"借"].
    row_text.pop_back();  // the closing bracket
    out += row_text;
    // An empty row takes no comma before its first added cell: [] becomes ["借"], not [,"借"].
    bool first = row_text.size() == 1;  // "[" of an empty row
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (!first) out += ',';
      first = false;
      if (columns[column].same_text) {
        out += same_cells[column];
      } else {
        const auto& value = columns[column].values[index];
        // No value is written as null, which differs from an empty text, written as "".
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
