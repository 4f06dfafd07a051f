/*
 * Serves a sheet's sparse cells as dense rows: the constructor indexes the layout's segments by
 * grid row, and visit uses that index to spread one row at a time over column slots before handing
 * out the wanted ones.
 */
#include "intake/cell_rows.h"

#include <algorithm>

namespace tabrivo::intake {

CellRows::CellRows(const SheetCells& cells, const GridLayout& layout, bool date1904)
    : cells_(cells), layout_(layout), date1904_(date1904) {
  segment_starts_.reserve(layout.row_count + 1);
  std::size_t segment = 0;
  // Relies on segments sorted by row. The extra last pass closes the final row: with first_row 5,
  // row_count 3 and segments on rows 5, 5 and 7, the starts are 0, 2, 2, 3, so grid row 1 is
  // empty.
  for (std::size_t row = 0; row <= layout.row_count; ++row) {
    while (segment < layout.segments.size() && layout.segments[segment].row < layout.first_row + row) ++segment;
    segment_starts_.push_back(static_cast<std::uint32_t>(segment));
  }
}

std::optional<std::size_t> CellRows::row_width(std::size_t row) const {
  if (row >= layout_.row_count) return std::nullopt;
  return layout_.column_count;
}

void CellRows::visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
                     const CellVisitor& visit) const {
  end = std::min(end, layout_.row_count);
  // A row may be split over segments, and a later cell of a position
  // replaces an earlier one, as in the JSON writer.
  std::vector<const Cell*> slots(layout_.column_count, nullptr);
  std::string scratch;
  const common::GridCell empty;
  for (std::size_t row = first; row < end; ++row) {
    std::fill(slots.begin(), slots.end(), nullptr);
    for (auto segment = segment_starts_[row]; segment < segment_starts_[row + 1]; ++segment) {
      const GridSegment& cells = layout_.segments[segment];
      for (std::uint32_t index = cells.begin; index < cells.end; ++index) {
        const Cell& cell = cells_.cells[index];
        slots[cell.column() - layout_.first_column] = &cell;
      }
    }
    // Wanted columns must ascend, since the first one beyond the width ends the row; the visitor
    // gets the position in `columns`, not the column itself.
    for (std::size_t wanted = 0; wanted < columns.size() && columns[wanted] < slots.size(); ++wanted) {
      const Cell* cell = slots[columns[wanted]];
      visit(row, wanted, cell == nullptr ? empty : grid_cell_of(*cell, cells_, date1904_, scratch));
    }
  }
}

}  // namespace tabrivo::intake
