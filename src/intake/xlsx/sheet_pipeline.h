// Inflating and scanning a worksheet part at the same time: one thread
// inflates the part in blocks while the calling thread scans the rows
// already inflated. The whole sheet XML is never held in memory.
#pragma once

#include <string>
#include <vector>

#include "intake/cell.h"
#include "intake/row_sink.h"
#include "intake/xlsx/sheet_scanner.h"
#include "zip/zip_archive.h"

namespace tabrivo::intake::xlsx {

// Throws zip::ZipError or SheetReadError when the part is corrupt. A
// `sink` is handed the cells after each scanned block; ReadCancelled once
// it no longer wants them.
SheetCells scan_sheet_part(const zip::ZipArchive& archive, const std::string& part,
                           SharedStrings shared_strings, const std::vector<CellKind>& style_kinds,
                           RowSink* sink = nullptr);

}  // namespace tabrivo::intake::xlsx
