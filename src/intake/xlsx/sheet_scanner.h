// The cells of one worksheet part (xl/worksheets/sheetN.xml), read by a
// specialised scanner rather than a general XML parser: sheet data is the
// bulk of every workbook and this scanner reads it several times faster.
//
// Reads: <sheetData><row r><c r s t> with <v>, <is> (runs joined, <rPh>
// skipped) and <f> (skipped). Everything outside sheetData is skipped. Names
// may carry a namespace prefix. A row or cell without r follows the one
// before it. Cells without a value (style only) are not kept, so the used
// range is the bounding box of the cells holding values. A DOCTYPE is
// refused, and so are references beyond the sheet limits.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intake/cell.h"

namespace tabrivo::intake::xlsx {

// A workbook's shared strings, read once and shared by the sheets' cells.
using SharedStrings = std::shared_ptr<const std::vector<std::string>>;

// The scanner fed in pieces, so a sheet can be scanned while it inflates.
// Each piece must end where a row element starts (see row_start_cut) or at
// the end of the document.
class SheetScanner {
 public:
  // `expected_cells` only sizes the first allocation.
  SheetScanner(SharedStrings shared_strings, const std::vector<CellKind>& style_kinds, std::size_t expected_cells);
  ~SheetScanner();
  SheetScanner(const SheetScanner&) = delete;
  SheetScanner& operator=(const SheetScanner&) = delete;

  // Throws SheetReadError when the data is corrupt.
  void feed(std::string_view piece);
  // True once </sheetData> has been read; later input is not needed.
  bool done() const noexcept;
  // The cells scanned so far; finish() moves them out.
  const SheetCells& cells() const noexcept;
  // The cells; throws SheetReadError when sheetData was left open.
  SheetCells finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Where the last row element of `text` at or after `from` starts (the
// offset of its '<'), or npos when there is none: text before it holds only
// complete rows. "<row" inside a comment, CDATA section or processing
// instruction opened in `text` is not a row. `row` is the element's local
// name ("Row" in SpreadsheetML).
std::size_t row_start_cut(std::string_view text, std::size_t from = 0, std::string_view row = "row");

// Sheet XML is held until a row start is found; a real row is a few
// kilobytes, so this much without one is not a sheet we read in bounded memory.
inline constexpr std::size_t kMaxBytesWithoutRowStart = std::size_t{64} << 20;
// A row start cut off at the end of the text read so far is found again from
// this far back once more text has come.
inline constexpr std::size_t kRowStartOverlap = 64;

// The whole document in one piece (tests). A text cell's index is the
// shared string index; `style_kinds` classify numbers by the cell's s
// attribute. Throws SheetReadError when the data is corrupt.
SheetCells scan_sheet(std::string_view xml, const std::vector<std::string>& shared_strings,
                      const std::vector<CellKind>& style_kinds);

}  // namespace tabrivo::intake::xlsx
