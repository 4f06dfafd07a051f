/*
 * Checks a grid's shape and turns chosen grid columns into text columns. The shape check comes
 * first, since its column count bounds the positions that may be decoded. Decoding visits the
 * requested cells once, converts each to text and appends it to the builder for its column.
 */
#include "cleaning/grid_columns.h"

#include <fmt/format.h>

#include <limits>

#include "cleaning/cleaning_texts.h"
#include "common/cell_text.h"
#include "common/display_error.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {

using Kind = common::GridCell::Kind;

GridShape check_grid_shape(const common::GridRows& grid) {
  GridShape shape;
  shape.row_count = grid.row_count();
  for (std::size_t row = 0; row < shape.row_count; ++row) {
    const auto cells = grid.row_width(row);
    // Messages count rows from 1. If the first row has four cells and the third has three, the
    // error names row 3 with 3 and 4 cells.
    if (!cells) throw common::DisplayError(fmt::format(fmt::runtime(texts::kGridRowNotArray), row + 1));
    if (row == 0) {
      shape.column_count = *cells;
    } else if (*cells < shape.column_count) {
      throw common::DisplayError(
          fmt::format(fmt::runtime(texts::kGridRowTooShort), row + 1, *cells, shape.column_count));
    }
  }
  if (shape.row_count == 0) throw common::DisplayError(std::string(texts::kGridEmpty));
  return shape;
}

// A returned view into scratch lasts only until the next call with the same scratch, so the text
// must be used or copied before then.
std::string_view cell_text(const common::GridCell& cell, std::string& scratch) {
  switch (cell.kind) {
    case Kind::Text:
      return cell.text;
    case Kind::Integer:
      scratch = common::integer_text(cell.integer);
      return scratch;
    case Kind::Unsigned:
      // Only above the signed range: written as a double.
      scratch = common::double_text(static_cast<double>(cell.unsigned_integer));
      return scratch;
    case Kind::Number:
      scratch = common::double_text(cell.number);
      return scratch;
    case Kind::Boolean:
      return cell.boolean ? "true" : "false";
    case Kind::Empty:
      // An empty cell, not the word "null", so it never reaches the workbook.
      return {};
  }
  return {};
}

std::vector<table::Column> decode_grid_columns(const common::GridRows& grid,
                                               std::span<const std::size_t> positions,
                                               std::span<const std::string> names,
                                               std::size_t first_row, std::size_t end_row) {
  // An end at or before the start gives zero rows instead of wrapping around in the unsigned
  // subtraction.
  const std::size_t rows = end_row > first_row ? end_row - first_row : 0;
  std::vector<table::TextColumnBuilder> builders;
  builders.reserve(positions.size());
  for (std::size_t k = 0; k < positions.size(); ++k) builders.emplace_back(names[k], rows);

  std::string scratch;
  // The index is the place within positions, not the grid column: with positions 1 and 4, a cell
  // of grid column 4 goes to builder 1. The row number is ignored, so row order in the result is
  // the order in which cells are visited.
  grid.visit(first_row, end_row, positions, [&](std::size_t, std::size_t index, const common::GridCell& cell) {
    builders[index].append(cell_text(cell, scratch));
  });

  std::vector<table::Column> columns;
  columns.reserve(builders.size());
  for (auto& builder : builders) columns.push_back(std::move(builder).finish());
  return columns;
}

}  // namespace tabrivo::cleaning
