// The legacy BIFF8 (Excel 97 to 2003) reader: a Workbook over the bytes of
// an .xls file.
//
// Reads the Workbook stream's globals: BOF (BIFF8 only), BOUNDSHEET (names
// and substream offsets, in order), SST, FORMAT, XF (number format per XF
// index), DATEMODE. Excel 95 (BIFF5) workbooks, whose "Book" stream holds
// code-page strings, are not read: they fail to open.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::xls {

// Throws WorkbookOpenError when the bytes are not a readable BIFF8 workbook.
// With `names_only`, the workbook globals are read for the sheet names and
// nothing else (no shared strings); its sheets cannot then be read.
std::unique_ptr<Workbook> open_xls(std::vector<std::uint8_t> bytes, bool names_only = false);

}  // namespace tabrivo::intake::xls
