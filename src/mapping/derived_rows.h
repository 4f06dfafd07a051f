// A sheet's rows with the derived columns appended, as the cleaning reads
// them: the cells the JSON route would get from grid_with_derived_columns,
// without writing that JSON.
#pragma once

#include <vector>

#include "common/grid_rows.h"
#include "mapping/derived_cells.h"

namespace tabrivo::mapping {

// `base` rows are all as wide as its first row (a cached sheet's are); the
// derived cells follow at that width. Holds references to both.
class DerivedRows final : public common::GridRows {
 public:
  DerivedRows(const common::GridRows& base, const std::vector<DerivedColumn>& derived);

  std::size_t row_count() const override { return base_.row_count(); }
  std::optional<std::size_t> row_width(std::size_t row) const override;
  void visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
             const CellVisitor& visit) const override;

 private:
  const common::GridRows& base_;
  const std::vector<DerivedColumn>& derived_;
  std::size_t base_width_;
};

}  // namespace tabrivo::mapping
