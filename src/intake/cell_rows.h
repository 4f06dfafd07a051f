// A read sheet's typed cells as GridRows: the used range's rows, each as
// wide as the range, every cell as the SheetGrid JSON of the sheet would
// give it, without writing that JSON.
#pragma once

#include <cstdint>
#include <vector>

#include "common/grid_rows.h"
#include "intake/cell.h"
#include "intake/sheet_grid.h"

namespace tabrivo::intake {

// Holds references: the cells and the layout outlive it.
class CellRows final : public common::GridRows {
 public:
  CellRows(const SheetCells& cells, const GridLayout& layout, bool date1904);

  std::size_t row_count() const override { return layout_.row_count; }
  std::optional<std::size_t> row_width(std::size_t row) const override;
  void visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
             const CellVisitor& visit) const override;

 private:
  const SheetCells& cells_;
  const GridLayout& layout_;
  bool date1904_;
  // The layout's segments of grid row r are [segment_starts_[r], segment_starts_[r + 1]).
  std::vector<std::uint32_t> segment_starts_;
};

}  // namespace tabrivo::intake
