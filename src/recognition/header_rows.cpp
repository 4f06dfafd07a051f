#include "recognition/header_rows.h"

#include <algorithm>
#include <map>

#include "recognition/cell_content.h"
#include "recognition/header_meaning.h"

namespace tabrivo::recognition {
namespace {

// A header cell counts only as text; numbers in a header row are years or
// column numbers, nothing a field is named by.
std::string header_text(const steps::Row& row, std::size_t column) {
  if (column >= row.size()) return {};
  const auto* text = std::get_if<std::string>(&row[column]);
  return text ? *text : std::string();
}

// How much a row reads as a header: the best score of each meaning found,
// headers no field takes counting a little.
double row_score(const steps::Row& row, std::size_t width) {
  std::map<Meaning, double> best;
  std::size_t fields = 0;
  for (std::size_t column = 0; column < width && column < row.size(); ++column) {
    const auto guesses = header_meanings("", header_text(row, column));
    if (guesses.empty()) continue;
    const auto& guess = guesses.front();
    if (guess.meaning != Meaning::Known) ++fields;
    const double score = guess.meaning == Meaning::Known ? 0.3 * guess.score : guess.score;
    best[guess.meaning] = std::max(best[guess.meaning], score);
  }
  if (fields < 2) return 0;
  double total = 0;
  for (const auto& [meaning, score] : best) total += score;
  return total;
}

bool holds_data(const steps::Cell& cell) {
  if (steps::is_blank(cell)) return false;
  if (!std::holds_alternative<std::string>(cell)) return true;
  const auto& text = std::get<std::string>(cell);
  return is_code_cell(cell) || date_year(text).has_value() || is_amount_cell(cell);
}

// A second header row: side labels (借方, 贷方, 方向, 金额 …) and no data.
bool is_sub_row(const steps::Row& row, std::size_t width) {
  bool side = false;
  for (std::size_t column = 0; column < width && column < row.size(); ++column) {
    if (holds_data(row[column])) return false;
    side = side || is_side_label(header_text(row, column));
  }
  return side;
}

// A row of group labels only (期初余额, 本期发生额 …) above the header row.
bool is_group_row(const steps::Row& row, const steps::Row& below, std::size_t width) {
  bool grouped = false;
  for (std::size_t column = 0; column < width && column < row.size(); ++column) {
    const std::string text = header_text(row, column);
    if (holds_data(row[column])) return false;
    if (text.empty()) continue;
    if (!is_group_label(text)) return false;
    grouped = grouped || is_side_label(header_text(below, column));
  }
  return grouped;
}

std::vector<ColumnHeader> one_row_headers(const steps::Row& row, std::size_t width) {
  std::vector<ColumnHeader> headers(width);
  for (std::size_t column = 0; column < width; ++column) headers[column].child = header_text(row, column);
  return headers;
}

// A group label merged over several columns sits in its first cell only:
// it reaches right over the empty cells whose second-row label follows a
// labelled one.
std::vector<ColumnHeader> two_row_headers(const steps::Row& top, const steps::Row& bottom, std::size_t width) {
  std::vector<ColumnHeader> headers(width);
  std::string group;
  for (std::size_t column = 0; column < width; ++column) {
    const std::string upper = header_text(top, column);
    const std::string lower = header_text(bottom, column);
    const bool left_labelled = column > 0 && !header_text(bottom, column - 1).empty();
    if (!upper.empty()) {
      group = upper;
    } else if (lower.empty() || !left_labelled) {
      group.clear();
    }
    auto& header = headers[column];
    if (!group.empty() && !lower.empty()) {
      header.parent = group;
      header.child = lower;
    } else {
      header.child = upper.empty() ? lower : upper;
    }
  }
  return headers;
}

}  // namespace

std::optional<HeaderBlock> find_header(const std::vector<steps::Row>& rows, std::size_t width) {
  std::optional<std::size_t> best;
  double best_score = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const double score = row_score(rows[row], width);
    if (score > best_score) {
      best_score = score;
      best = row;
    }
  }
  if (!best) return std::nullopt;
  const std::size_t row = *best;
  HeaderBlock block;
  if (row + 1 < rows.size() && is_sub_row(rows[row + 1], width)) {
    block.rows = {row, row + 1};
    block.columns = two_row_headers(rows[row], rows[row + 1], width);
  } else if (row > 0 && is_group_row(rows[row - 1], rows[row], width)) {
    block.rows = {row - 1, row};
    block.columns = two_row_headers(rows[row - 1], rows[row], width);
  } else {
    block.rows = {row};
    block.columns = one_row_headers(rows[row], width);
  }
  return block;
}

}  // namespace tabrivo::recognition
