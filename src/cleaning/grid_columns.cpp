#include "cleaning/grid_columns.h"

#include <fmt/format.h>

#include <limits>

#include "cleaning/cleaning_texts.h"
#include "common/cell_text.h"
#include "common/display_error.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {

using simdjson::dom::element_type;

GridShape check_grid_shape(simdjson::dom::array grid) {
  GridShape shape;
  for (const simdjson::dom::element row : grid) {
    if (row.type() != element_type::ARRAY) {
      throw common::DisplayError(
          fmt::format(fmt::runtime(texts::kGridRowNotArray), shape.row_count + 1));
    }
    const simdjson::dom::array row_cells = row.get_array().value_unsafe();
    const std::size_t cells = row_cells.size();
    if (shape.row_count == 0) {
      shape.column_count = cells;
    } else if (cells < shape.column_count) {
      throw common::DisplayError(fmt::format(fmt::runtime(texts::kGridRowTooShort),
                                             shape.row_count + 1, cells, shape.column_count));
    }
    ++shape.row_count;
  }
  if (shape.row_count == 0) throw common::DisplayError(std::string(texts::kGridEmpty));
  return shape;
}

std::string_view cell_text(simdjson::dom::element cell, std::string& scratch) {
  switch (cell.type()) {
    case element_type::STRING:
      return cell.get_string().value_unsafe();
    case element_type::INT64:
      scratch = common::integer_text(cell.get_int64().value_unsafe());
      return scratch;
    case element_type::UINT64:
      // simdjson uses UINT64 only above the signed range: written as a double.
      scratch = common::double_text(static_cast<double>(cell.get_uint64().value_unsafe()));
      return scratch;
    case element_type::DOUBLE:
      scratch = common::double_text(cell.get_double().value_unsafe());
      return scratch;
    case element_type::BOOL:
      return cell.get_bool().value_unsafe() ? "true" : "false";
    case element_type::NULL_VALUE:
      // An empty cell, not the word "null", so it never reaches the workbook.
    case element_type::ARRAY:
    case element_type::OBJECT:
      return {};
  }
  return {};
}

std::vector<table::Column> decode_grid_columns(simdjson::dom::array grid,
                                               std::span<const std::size_t> positions,
                                               std::span<const std::string> names,
                                               std::size_t first_row, std::size_t end_row) {
  const std::size_t rows = end_row > first_row ? end_row - first_row : 0;
  std::vector<table::TextColumnBuilder> builders;
  builders.reserve(positions.size());
  for (std::size_t k = 0; k < positions.size(); ++k) builders.emplace_back(names[k], rows);

  std::string scratch;
  std::size_t row_idx = 0;
  for (const simdjson::dom::element row : grid) {
    if (row_idx >= end_row) break;
    if (row_idx++ < first_row) continue;
    std::size_t col_idx = 0;
    std::size_t wanted = 0;
    const simdjson::dom::array cells = row.get_array().value_unsafe();
    for (const simdjson::dom::element cell : cells) {
      if (wanted == positions.size()) break;
      if (col_idx++ != positions[wanted]) continue;
      builders[wanted++].append(cell_text(cell, scratch));
    }
  }

  std::vector<table::Column> columns;
  columns.reserve(builders.size());
  for (auto& builder : builders) columns.push_back(std::move(builder).finish());
  return columns;
}

}  // namespace tabrivo::cleaning
