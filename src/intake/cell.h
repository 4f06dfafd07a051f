// The typed cells a workbook reader hands on: one sheet's cells in sheet
// order, row by row, with their texts in one pool. Both readers produce this
// form and the grid writer turns it into SheetGrid JSON text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "intake/read_failure.h"

namespace tabrivo::intake {

// Counts no accounting export comes near, each refused with its own message
// (intake_texts) long before the memory they would take: the sheets of one
// workbook, the shared strings of one workbook, the values of one sheet (a
// full 1,048,576-row journal of 22 columns fits).
inline constexpr std::size_t kMaxSheets = 4'096;
inline constexpr std::size_t kMaxSharedStrings = 4'194'304;
inline constexpr std::size_t kMaxSheetCells = 24'000'000;

enum class CellKind : std::uint8_t {
  Number,    // number(), also integers: workbooks store every number as a double
  Text,      // text_index(): already trimmed of White_Space
  Boolean,   // boolean()
  Date,      // number(): a serial the workbook formats as a date or time
  Duration,  // number(): a serial the workbook formats as an elapsed time
  IsoText,   // text_index(): a date or duration stored as ISO 8601 text, trimmed
  Error,     // text_index(): the error code, e.g. "#DIV/0!"
};

class Cell {
 public:
  static Cell number(std::uint32_t column, CellKind kind, double value) noexcept {
    Cell cell(column, kind);
    cell.number_ = value;
    return cell;
  }
  static Cell text(std::uint32_t column, CellKind kind, std::uint32_t index) noexcept {
    Cell cell(column, kind);
    cell.text_index_ = index;
    return cell;
  }
  static Cell boolean(std::uint32_t column, bool value) noexcept {
    Cell cell(column, CellKind::Boolean);
    cell.text_index_ = value ? 1U : 0U;
    return cell;
  }

  std::uint32_t column() const noexcept { return column_; }
  CellKind kind() const noexcept { return kind_; }
  double number() const noexcept { return number_; }
  std::uint32_t text_index() const noexcept { return text_index_; }
  bool boolean() const noexcept { return text_index_ != 0; }

 private:
  Cell(std::uint32_t column, CellKind kind) noexcept : column_(column), kind_(kind) {}

  std::uint32_t column_;  // zero-based
  CellKind kind_;
  union {
    double number_;
    std::uint32_t text_index_;
  };
};

// One row's cells are cells[first_cell, next row's first_cell).
struct RowStart {
  std::uint32_t row;  // zero-based
  std::uint32_t first_cell;
};

// Only cells holding a value are kept, so the bounding box of all cells is
// the used range: formatting alone never widens it.
//
// A text cell's index counts first through `shared` (a workbook's shared
// strings, held once for all its sheets rather than copied into each), then
// through the sheet's own `texts`.
struct SheetCells {
  std::shared_ptr<const std::vector<std::string>> shared;
  std::vector<std::string> texts;
  std::vector<Cell> cells;
  std::vector<RowStart> rows;  // in the order the sheet lists them

  std::size_t shared_count() const noexcept { return shared ? shared->size() : 0; }
  const std::string& text(std::uint32_t index) const {
    const std::size_t count = shared_count();
    return index < count ? (*shared)[index] : texts[index - count];
  }
  // A text whose bytes are no UTF-8 (what the reader's decoding of the
  // file's encoding left undecoded) is refused rather than shown altered:
  // the same rule for every reader, the file named in the message.
  std::uint32_t add_text(std::string text) {
    if (!common::is_valid_utf8(text)) {
      throw SheetReadError("a text that is not valid in the file's encoding", FailureCause::InvalidText);
    }
    texts.push_back(std::move(text));
    return static_cast<std::uint32_t>(shared_count() + texts.size() - 1);
  }
  // Starts a new row unless `row` is the row already being filled. Every
  // reader calls it before each value it adds, so the values a sheet may
  // hold are bounded here (a few bytes of a compressed file can declare
  // millions of them).
  void begin_row(std::uint32_t row) {
    if (cells.size() >= kMaxSheetCells) {
      throw SheetReadError("more than " + std::to_string(kMaxSheetCells) + " values in one sheet",
                           FailureCause::TooManyCells);
    }
    if (!rows.empty() && rows.back().row == row) return;
    rows.push_back({row, static_cast<std::uint32_t>(cells.size())});
  }
};

// The largest sheet a workbook can hold; cell references beyond it are corrupt.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
// A CSV file is no sheet: a journal too long for one (a year of a large
// group) comes as CSV, up to four sheets' worth of lines.
inline constexpr std::uint32_t kMaxCsvRows = 4 * kMaxRows;

}  // namespace tabrivo::intake
