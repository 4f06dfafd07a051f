// Decoding a SheetGrid's rows into text columns.
//
// A grid can hold millions of cells; they are read in place (from simdjson's
// document or the sheet cache's typed cells, common/grid_rows.h) and
// appended to compact text columns, without a generic value per cell.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_rows.h"
#include "table/column.h"

namespace tabrivo::cleaning {

struct GridShape {
  std::size_t row_count = 0;
  std::size_t column_count = 0;  // the cell count of row 0
};

// Checks that the grid has a row and that every row is an array no shorter
// than row 0 (longer rows are fine; their extra cells are ignored). Throws
// DisplayError naming the row.
GridShape check_grid_shape(const common::GridRows& grid);

// The text of one cell: a string unchanged; a number written as an integer
// within the 64-bit range as its digits; another number as the shortest
// round-trip decimal (common::double_text); true/false as words; null, an
// array or an object as the empty text. Returns a view of the document's own
// string or of `scratch`.
std::string_view cell_text(const common::GridCell& cell, std::string& scratch);

// Text columns of the grid cells at `positions` (ascending grid positions,
// below the shape's column count), for rows [first_row, end_row), named by
// `names` (one per position).
std::vector<table::Column> decode_grid_columns(const common::GridRows& grid,
                                               std::span<const std::size_t> positions,
                                               std::span<const std::string> names,
                                               std::size_t first_row, std::size_t end_row);

}  // namespace tabrivo::cleaning
