#include "recognition/recognized_mapping.h"

#include <algorithm>

#include "mapping/derived_cells.h"
#include "mapping/sheet_steps.h"

namespace tabrivo::recognition {

std::vector<steps::Row> grid_rows(simdjson::dom::array grid, std::size_t first, std::size_t count) {
  std::vector<steps::Row> rows;
  std::size_t index = 0;
  for (simdjson::dom::element element : grid) {
    if (index >= first + count) break;
    if (index++ < first) continue;
    steps::Row row;
    simdjson::dom::array cells;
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
  for (const auto& row : sample.head) sample.columns = std::max(sample.columns, row.size());
  SheetTail tail;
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
  const std::size_t header_end = recognition.header_rows.empty() ? 0 : recognition.header_rows.back() + 1;
  return Json{{"columns_name", std::move(columns)},
              {"year", recognition.year ? Json(*recognition.year) : Json(*defaults.year)},
              {"account_num", defaults.account_num},
              {"account_name", defaults.account_name},
              {"before_num", recognition.before_num.value_or(header_end)},
              {"after_num", recognition.after_num.value_or(0)},
              {"column_name", recognition.column_name.value_or("")},
              {"keywords", recognition.keywords},
              {"borrow_direction", std::move(directions)},
              {"checkbox", page == mapping::MappingPage::Balance && !has_direction}};
}

}  // namespace tabrivo::recognition
