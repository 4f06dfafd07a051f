/*
 * Reads a grid of parsed JSON rows cell by cell. The constructor keeps one entry per row, visit
 * walks the wanted columns and turns each element into a GridCell, and visit_column builds on
 * visit to deliver a single column without gaps.
 */
#include "common/grid_rows.h"

#include <algorithm>

namespace tabrivo::common {

double GridCell::as_double() const noexcept {
  switch (kind) {
    case Kind::Integer:
      return static_cast<double>(integer);
    case Kind::Unsigned:
      return static_cast<double>(unsigned_integer);
    case Kind::Number:
      return number;
    default:
      return 0;
  }
}

GridCell grid_cell(simdjson::dom::element cell) {
  GridCell out;
  switch (cell.type()) {
    case simdjson::dom::element_type::STRING:
      out.kind = GridCell::Kind::Text;
      out.text = cell.get_string().value_unsafe();
      break;
    case simdjson::dom::element_type::INT64:
      out.kind = GridCell::Kind::Integer;
      out.integer = cell.get_int64().value_unsafe();
      break;
    case simdjson::dom::element_type::UINT64:
      out.kind = GridCell::Kind::Unsigned;
      out.unsigned_integer = cell.get_uint64().value_unsafe();
      break;
    case simdjson::dom::element_type::DOUBLE:
      out.kind = GridCell::Kind::Number;
      out.number = cell.get_double().value_unsafe();
      break;
    case simdjson::dom::element_type::BOOL:
      out.kind = GridCell::Kind::Boolean;
      out.boolean = cell.get_bool().value_unsafe();
      break;
    default:
      break;
  }
  return out;
}

JsonGridRows::JsonGridRows(simdjson::dom::array grid) {
  for (const simdjson::dom::element row : grid) {
    simdjson::dom::array cells;
    // A row that is no array still takes an entry, an empty one, so the row numbers after it do
    // not shift. The arrays kept here point into the parsed simdjson document, which must outlive
    // this object.
    if (row.get_array().get(cells)) {
      rows_.emplace_back();
    } else {
      rows_.emplace_back(cells);
    }
  }
}

std::optional<std::size_t> JsonGridRows::row_width(std::size_t row) const {
  if (row >= rows_.size() || !rows_[row]) return std::nullopt;
  return rows_[row]->size();
}

// `columns` must be ascending without repeats, because each row is walked once: with {1, 3} the
// cells at positions 1 and 3 are reported as 0 and 1, while {3, 1} would never reach the second. A
// row too short for a wanted column gets no call for it.
void JsonGridRows::visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
                         const CellVisitor& visit) const {
  end = std::min(end, rows_.size());
  for (std::size_t row = first; row < end; ++row) {
    if (!rows_[row]) continue;
    std::size_t position = 0;
    std::size_t wanted = 0;
    for (const simdjson::dom::element cell : *rows_[row]) {
      if (wanted == columns.size()) break;
      if (position++ != columns[wanted]) continue;
      visit(row, wanted++, grid_cell(cell));
    }
  }
}

// Calls `use` for each row in order, filling in an empty cell where visit reports none. With four
// rows and cells only in rows 0 and 2, row 1 is filled just before row 2. This relies on visit
// going through the rows in ascending order.
void visit_column(const GridRows& rows, std::size_t column,
                  const std::function<void(std::size_t row, const GridCell& cell)>& use) {
  const std::size_t positions[] = {column};
  std::size_t next = 0;
  const GridCell empty;
  rows.visit(0, rows.row_count(), positions, [&](std::size_t row, std::size_t, const GridCell& cell) {
    for (; next < row; ++next) use(next, empty);
    use(row, cell);
    next = row + 1;
  });
  // Rows after the last reported cell, row 3 in that case, or the whole grid when no row has the
  // column.
  for (; next < rows.row_count(); ++next) use(next, empty);
}

}  // namespace tabrivo::common
