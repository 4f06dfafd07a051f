/*
 * Derives row limits, total-row labels and the accounting year from sheet rows and from the fields
 * already chosen for the columns. The functions share no state and find columns by field name, so
 * the ColumnChoice list has to be filled before they are called. Row numbers are zero-based and
 * ranges are half-open. The row limits rest on cells that read as account codes, the labels on
 * short text cells, and the year on a vote among the data rows, with the lines above them as
 * fallback.
 */
#include "recognition/row_proposals.h"

#include <algorithm>
#include <array>
#include <map>

#include "common/text.h"
#include "recognition/cell_content.h"

namespace tabrivo::recognition {
namespace {

constexpr std::string_view kCodeField = "科目编号";

// Longest first: a cell is counted for the first label it ends with.
constexpr std::array kTotalLabels = std::to_array<std::string_view>({
    "本期合计", "本月合计", "本年合计", "本年累计", "本月累计", "本期累计", "期初余额", "年初余额",
    "上年结转", "上月结转", "承前页", "过次页", "总计", "合计", "小计", "月计", "年计",
});
// A row label is short: a two-character label with at most this many more
// characters before it (资产类小计, 一级科目合计); a longer label alone, so
// that a summary such as 结转期初余额 stays a journal line.
constexpr std::size_t kLabelExtraCharacters = 6;

// The first column wins when several carry the same field.
std::optional<std::size_t> column_of(const std::vector<ColumnChoice>& columns, std::string_view field) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].field == field) return column;
  }
  return std::nullopt;
}

// A row may hold fewer cells than the sheet has columns; a missing one comes back as nullptr, so
// callers test before they read.
const steps::Cell* cell_at(const steps::Row& row, std::size_t column) {
  return column < row.size() ? &row[column] : nullptr;
}

// Counts code points, not bytes: a common Chinese character takes three bytes in UTF-8, while the
// label limits are in characters.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) common::next_code_point(text, at);
  return count;
}

bool ends_with(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && text.substr(text.size() - word.size()) == word;
}

// The total label a cell is, if it is one.
std::optional<std::string_view> label_of(std::string_view text) {
  for (const auto label : kTotalLabels) {
    // 本部门本月合计 has 7 characters: too long for 本月合计 (4 + 0), it falls through to 合计 (2 + 6) and
    // counts as that label.
    const std::size_t extra = characters(label) == 2 ? kLabelExtraCharacters : 0;
    if (ends_with(text, label) && characters(text) <= characters(label) + extra) return label;
  }
  return std::nullopt;
}

bool is_amount_field(std::string_view field) {
  return field.find("发生额") != std::string_view::npos || field.find("余额") != std::string_view::npos ||
         field.find("期初") != std::string_view::npos || field.find("期末") != std::string_view::npos;
}

}  // namespace

std::optional<std::size_t> rows_before_data(const std::vector<steps::Row>& head, std::size_t header_end,
                                            const std::vector<ColumnChoice>& columns) {
  const auto code = column_of(columns, kCodeField);
  if (!code) return header_end;
  for (std::size_t row = header_end; row < head.size(); ++row) {
    const auto* cell = cell_at(head[row], *code);
    // The zero-based index is also the number of rows above it: a first code in row 4 means 4 rows
    // to drop.
    if (cell && is_code_cell(*cell)) return row;
  }
  return std::nullopt;
}

std::optional<std::size_t> rows_after_data(const SheetTail& tail, std::size_t data_first,
                                           const std::vector<ColumnChoice>& columns) {
  const auto code = column_of(columns, kCodeField);
  if (!code) return std::nullopt;
  const std::size_t total = tail.first + tail.rows.size();
  // Counting k down and reading k - 1 keeps the unsigned index from wrapping below zero, also when
  // the tail is empty.
  for (std::size_t k = tail.rows.size(); k > 0; --k) {
    const std::size_t row = tail.first + k - 1;
    // On a short sheet the tail reaches up into the header; rows above the data must not pass for
    // its last row.
    if (row < data_first) break;
    const auto* cell = cell_at(tail.rows[k - 1], *code);
    // With tail.first 90 and 10 tail rows the total is 100; a last code in row 96 leaves 100 - 1 -
    // 96 = 3 rows below it.
    if (cell && is_code_cell(*cell)) return total - 1 - row;
  }
  return std::nullopt;
}

std::optional<TotalKeywords> total_keywords(const std::vector<steps::Row>& rows, std::size_t first,
                                            std::size_t end, const std::vector<ColumnChoice>& columns) {
  struct Found {
    std::size_t rows = 0;
    std::vector<std::string_view> labels;
  };
  std::map<std::size_t, Found> found;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const auto& field = columns[column].field;
    // The result names its column by field, and 不适用 would not single one out.
    if (field == mapping::kNotApplicable || is_amount_field(field)) continue;
    Found here;
    std::vector<std::string> cells;
    for (std::size_t row = first; row < end && row < rows.size(); ++row) {
      const auto* cell = cell_at(rows[row], column);
      const auto* text = cell ? std::get_if<std::string>(cell) : nullptr;
      if (!text) continue;
      const auto trimmed = common::trim_white_space(*text);
      const auto label = label_of(trimmed);
      if (label) {
        ++here.rows;
        if (std::find(here.labels.begin(), here.labels.end(), *label) == here.labels.end()) {
          here.labels.push_back(*label);
        }
      } else {
        cells.emplace_back(trimmed);
      }
    }
    // A label that also stands inside ordinary cells (a summary 合计调整)
    // would drop those rows too.
    std::erase_if(here.labels, [&](std::string_view label) {
      return std::any_of(cells.begin(), cells.end(),
                         [&](const std::string& cell) { return cell.find(label) != std::string::npos; });
    });
    if (!here.labels.empty()) found[column] = std::move(here);
  }
  if (found.empty()) return std::nullopt;
  // The map is ordered by column and max_element keeps the first of equals, so a tie goes to the
  // leftmost column.
  const auto most = std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second.rows < b.second.rows;
  });
  TotalKeywords keywords;
  keywords.column = columns[most->first].field;
  for (const auto label : most->second.labels) {
    if (!keywords.keywords.empty()) keywords.keywords += '#';
    keywords.keywords += label;
  }
  return keywords;
}

std::optional<int> proposed_year(const std::vector<steps::Row>& rows, std::size_t first, std::size_t end,
                                 const std::vector<ColumnChoice>& columns) {
  std::map<int, std::size_t> years;
  const auto date = column_of(columns, "记账时间");
  const auto year = column_of(columns, "会计年");
  for (std::size_t row = first; row < end && row < rows.size(); ++row) {
    // Once a 记账时间 column exists the 会计年 column is not consulted, even if no date yields a year.
    if (date) {
      const auto* cell = cell_at(rows[row], *date);
      const auto* text = cell ? std::get_if<std::string>(cell) : nullptr;
      if (text) {
        if (const auto found = date_year(*text)) ++years[*found];
      }
    } else if (year) {
      const auto* cell = cell_at(rows[row], *year);
      if (!cell) continue;
      const std::string text = steps::cell_text(*cell);
      if (text.size() >= 4) {
        // The four bytes are completed to a full date so that date_year does the checking. 2023
        // and 2023年 count; 20231 does not, as 年 has to follow the fourth digit.
        const auto found = date_year(text.substr(0, 4) + "-01-01");
        if (found && (text.size() == 4 || text.substr(4).starts_with("年"))) ++years[*found];
      }
    }
  }
  if (!years.empty()) {
    // On a tie the earliest year wins, since the map is ordered by year.
    return std::max_element(years.begin(), years.end(), [](const auto& a, const auto& b) {
      return a.second < b.second;
    })->first;
  }
  // A title or period line: 2023年度, 2023年1月至2023年12月.
  for (std::size_t row = 0; row < first && row < rows.size(); ++row) {
    for (const auto& cell : rows[row]) {
      const auto* text = std::get_if<std::string>(&cell);
      if (!text) continue;
      for (auto at = text->find("年"); at != std::string::npos; at = text->find("年", at + 1)) {
        // Without four bytes before 年, at - 4 would wrap around and substr would throw.
        if (at < 4) continue;
        const std::string digits = text->substr(at - 4, 4);
        if (const auto found = date_year(digits + "-01-01")) return *found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tabrivo::recognition
