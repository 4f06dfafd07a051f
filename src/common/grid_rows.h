// Rows of a sheet's cells as the mapping and the cleanings read them, from
// either of two sources: a SheetGrid parsed from JSON (read_excel_file and
// the cleaning commands with a `data` grid) or the typed cells of the sheet
// cache (intake/cell_rows.h). Every rule that turns a cell into text reads
// a GridCell, so both sources give the same texts.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tabrivo::common {

// One cell as a SheetGrid JSON value holds it. `text` lives only as long as
// the call that hands the cell over.
struct GridCell {
  enum class Kind : std::uint8_t { Empty, Text, Integer, Unsigned, Number, Boolean };
  Kind kind = Kind::Empty;
  std::string_view text;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;  // only above the signed range
  double number = 0;
  bool boolean = false;

  bool is_number() const noexcept {
    return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Number;
  }
  // The number as a double, whatever kind of number it is.
  double as_double() const noexcept;
};

// A JSON grid cell: strings, numbers and booleans as they are; null, a list
// or an object as an empty cell.
GridCell grid_cell(simdjson::dom::element cell);

class GridRows {
 public:
  virtual ~GridRows() = default;

  virtual std::size_t row_count() const = 0;
  // The cells row `row` holds; nullopt when the row is no list at all.
  virtual std::optional<std::size_t> row_width(std::size_t row) const = 0;

  // Called with the row, the index into `columns` and the cell.
  using CellVisitor = std::function<void(std::size_t row, std::size_t index, const GridCell& cell)>;
  // Visits, for rows [first, end) in order, the cells at `columns`
  // (ascending positions) that the row holds; a short row skips the
  // positions beyond its end.
  virtual void visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
                     const CellVisitor& visit) const = 0;
};

// The rows of a parsed SheetGrid; the caller keeps the document alive.
class JsonGridRows final : public GridRows {
 public:
  explicit JsonGridRows(simdjson::dom::array grid);

  std::size_t row_count() const override { return rows_.size(); }
  std::optional<std::size_t> row_width(std::size_t row) const override;
  void visit(std::size_t first, std::size_t end, std::span<const std::size_t> columns,
             const CellVisitor& visit) const override;

 private:
  std::vector<std::optional<simdjson::dom::array>> rows_;
};

// The cells of one column, row by row (missing cells empty), handed to
// `use` one at a time.
void visit_column(const GridRows& rows, std::size_t column,
                  const std::function<void(std::size_t row, const GridCell& cell)>& use);

}  // namespace tabrivo::common
