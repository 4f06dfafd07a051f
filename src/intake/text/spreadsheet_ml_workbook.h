// SpreadsheetML 2003 (XML Spreadsheet), which many Chinese accounting
// systems export under an .xls name: <Workbook><Worksheet ss:Name><Table>
// <Row ss:Index><Cell ss:Index ss:MergeAcross><Data ss:Type>. Read by
// SpreadsheetMlScanner (a DOCTYPE is refused, a declared GBK/GB2312 encoding
// is converted).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::text {

// Parses the file once: the worksheet names and, unless `names_only`, the
// cells of every worksheet. Each sheet's cells are handed out once (moved,
// not copied); reading a sheet again throws SheetReadError. Throws
// WorkbookOpenError when the XML is malformed or a cell lies beyond the
// sheet limits.
std::unique_ptr<Workbook> open_spreadsheet_ml(std::vector<std::uint8_t> bytes, bool names_only = false);

// Fills `out` with up to `capacity` bytes of the file; 0 at its end.
using PieceReader = std::function<std::size_t(char* out, std::size_t capacity)>;

// The same, scanned as the pieces arrive, so a large export is never held
// whole: only what follows the last row start read is kept, at most 64 MiB
// (beyond that, WorkbookOpenError with FailureCause::TooLarge). The text must
// be UTF-8 (a declared GBK/GB2312 file is read whole and converted by
// open_spreadsheet_ml).
std::unique_ptr<Workbook> open_spreadsheet_ml_pieces(const PieceReader& read, bool names_only = false);

}  // namespace tabrivo::intake::text
