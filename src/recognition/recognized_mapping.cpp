/*
 * Links the recognizer to the mapping code for a whole grid. grid_sample cuts the head and tail
 * that recognition works on, and recognized_mapping writes the resulting Recognition as template
 * JSON, filling gaps from DerivationParameters. unsettled_parts reads the same Recognition and
 * lists what still needs a decision. Neither of the last two changes it, so they can be called in
 * either order.
 */
#include "recognition/recognized_mapping.h"

#include <fmt/format.h>

#include <algorithm>

#include "mapping/derived_cells.h"
#include "mapping/sheet_steps.h"
#include "recognition/recognition_texts.h"
#include "steps/steps_texts.h"

namespace tabrivo::recognition {

// Walks the grid from its start on each call. With first 2 and count 3, rows 0 and 1 are skipped,
// rows 2 to 4 kept, and the loop stops at index 5.
std::vector<steps::Row> grid_rows(simdjson::dom::array grid, std::size_t first, std::size_t count) {
  std::vector<steps::Row> rows;
  std::size_t index = 0;
  for (simdjson::dom::element element : grid) {
    if (index >= first + count) break;
    if (index++ < first) continue;
    steps::Row row;
    simdjson::dom::array cells;
    // get returns an error code, so the branch runs only for a real array. Anything else still
    // adds an empty row, which keeps later row numbers in line with the grid.
    if (!element.get_array().get(cells)) {
      for (simdjson::dom::element cell : cells) row.push_back(mapping::cell_of(cell));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

SheetSample grid_sample(simdjson::dom::array grid) {
  SheetSample sample;
  const std::size_t total = grid.size();
  sample.head = grid_rows(grid, 0, kHeadRows);
  // Width comes from the head rows alone; a longer row further down does not widen the sample.
  for (const auto& row : sample.head) sample.columns = std::max(sample.columns, row.size());
  SheetTail tail;
  // Taking the minimum first keeps the unsigned subtraction from wrapping. A grid shorter than
  // kTailRows gets a tail that starts at row 0 and repeats rows of the head.
  tail.first = total - std::min(total, kTailRows);
  tail.rows = grid_rows(grid, tail.first, kTailRows);
  sample.tail = std::move(tail);
  return sample;
}

Json recognized_mapping(const Recognition& recognition, mapping::MappingPage page) {
  const mapping::DerivationParameters defaults;
  Json columns = Json::array();
  bool has_direction = false;
  for (const auto& column : recognition.columns) {
    columns.push_back(Json{{"title", column.field}, {"label", column.label}});
    has_direction = has_direction || column.field == "借贷方向";
  }
  Json directions = Json::array();
  for (const auto& direction : defaults.directions.first_digit) directions.push_back(direction);
  // One past the last header row, used as before_num when recognition found no start of data; 0
  // when there is no header at all.
  const std::size_t header_end = recognition.header_rows.empty() ? 0 : recognition.header_rows.back() + 1;
  Json steps = Json::array();
  bool drops_totals = false;
  for (const auto& proposed : recognition.steps) {
    steps.push_back(proposed.step);
    drops_totals = drops_totals || proposed.step.value("op", "") == "dropRows";
  }
  // A proposed dropRows step removes the total rows; the keyword filter
  // would only repeat it.
  Json mapping{{"columns_name", std::move(columns)},
              {"year", recognition.year ? Json(*recognition.year) : Json(*defaults.year)},
              {"account_num", defaults.account_num},
              {"account_name", defaults.account_name},
              {"before_num", recognition.before_num.value_or(header_end)},
              {"after_num", recognition.after_num.value_or(0)},
              {"column_name", drops_totals ? std::string() : recognition.column_name.value_or("")},
              {"keywords", drops_totals ? std::string() : recognition.keywords},
              {"borrow_direction", std::move(directions)},
              {"checkbox", page == mapping::MappingPage::Balance && !has_direction}};
  // The member is left out when nothing is proposed, rather than written as an empty array.
  if (!steps.empty()) mapping["steps"] = std::move(steps);
  // A first-digit chart needs no member of its own here, as borrow_direction already carries that
  // table.
  if (recognition.chart && recognition.chart->preset != mapping::DirectionPreset::FirstDigit) {
    mapping["direction_preset"] = std::string(mapping::preset_name(recognition.chart->preset));
  }
  return mapping;
}

std::vector<std::string> unsettled_parts(const Recognition& recognition, mapping::MappingPage page,
                                         std::string_view balance_style) {
  std::vector<std::string> parts;
  // recognition.balance_style is filled only when recognize switched to another style, so a sheet
  // that kept the requested one adds no line.
  if (recognition.balance_style && *recognition.balance_style != balance_style) {
    parts.push_back(fmt::format(fmt::runtime(texts::kSettleStyle), *recognition.balance_style, balance_style));
  }
  for (const auto& field : recognition.missing) parts.push_back(fmt::format(fmt::runtime(texts::kSettleMissing), field));
  for (std::size_t column = 0; column < recognition.columns.size(); ++column) {
    const auto& choice = recognition.columns[column];
    // Only doubtful columns holding a required field stop a conversion. An unsure optional field
    // passes, and so does an unsure column left as not applicable.
    if (choice.unsure && choice.field != mapping::kNotApplicable && choice.label == mapping::kRequiredLabel) {
      parts.push_back(fmt::format(fmt::runtime(texts::kSettleColumn), column + 1, choice.field, choice.why));
    }
  }
  // Directions derived under a chart the accounts do not show would put
  // expense accounts on the wrong side with every check passing.
  if (page == mapping::MappingPage::Balance && recognition.chart && !recognition.chart->sure) {
    parts.push_back(fmt::format(fmt::runtime(texts::kSettlePreset), recognition.chart->reason));
  }
  for (const auto& proposed : recognition.steps) {
    if (!proposed.unsure) continue;
    const auto op = proposed.step.value("op", std::string());
    // Falls back to the raw op when kOpNames has no entry for it. The view points into op, which
    // lives until the end of this pass.
    std::string_view name = op;
    for (const auto& known : steps::texts::kOpNames) {
      if (known.op == op) name = known.name;
    }
    parts.push_back(fmt::format(fmt::runtime(texts::kSettleStep), name, proposed.why));
  }
  return parts;
}

}  // namespace tabrivo::recognition
