/*
 * Answers cell reads for a grid whose rows carry extra columns at the end. A visit splits the
 * requested columns at the base width, forwards the lower part to the base rows and weaves the
 * appended cells in between, so the caller sees one wider row.
 */
#include "mapping/derived_rows.h"

#include <algorithm>

namespace tabrivo::mapping {

DerivedRows::DerivedRows(const common::GridRows& base, const std::vector<DerivedColumn>& derived)
    : base_(base), derived_(derived), base_width_(base.row_width(0).value_or(0)) {}

std::optional<std::size_t> DerivedRows::row_width(std::size_t row) const {
  const auto width = base_.row_width(row);
  if (!width) return std::nullopt;
  return *width + derived_.size();
}

void DerivedRows::visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
                        const CellVisitor& visit) const {
  end = std::min(end, row_count());
  // The split and the early break below need `columns` in ascending order: with a base width of 5
  // and two derived columns, {1, 5, 6} gives one base column, then derived 0 and 1.
  const auto base_count = static_cast<std::size_t>(
      std::lower_bound(columns.begin(), columns.end(), base_width_) - columns.begin());
  const auto visit_derived = [&](std::size_t row) {
    for (std::size_t index = base_count; index < columns.size(); ++index) {
      const std::size_t appended = columns[index] - base_width_;
      if (appended >= derived_.size()) break;
      const DerivedColumn& column = derived_[appended];
      const std::optional<std::string>& value = column.same_text ? column.same_text : column.values[row];
      common::GridCell cell;
      if (value) {
        cell.kind = common::GridCell::Kind::Text;
        cell.text = *value;
      }
      visit(row, index, cell);
    }
  };
  // A row's own cells come first, then its derived ones.
  std::size_t pending = first;
  // Rows for which the base yields no cell still get their derived ones: `pending` catches up
  // before a later row's cell and once more after the call.
  base_.visit(first, end, columns.first(base_count),
              [&](std::size_t row, std::size_t index, const common::GridCell& cell) {
                while (pending < row) visit_derived(pending++);
                visit(row, index, cell);
              });
  while (pending < end) visit_derived(pending++);
}

}  // namespace tabrivo::mapping
