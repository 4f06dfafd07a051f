// A file that holds one sheet and nothing else (CSV, an HTML page): the sheet
// is named after the file, as spreadsheet programs name it, and its cells
// are read only when asked for, so listing a folder reads no cells.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::text {

// Parses the file's bytes; a parser that can hands its rows to the sink as
// it goes (it is null when nobody asked for them).
using SheetParser = std::function<SheetCells(std::string_view bytes, RowSink* sink)>;

std::unique_ptr<Workbook> one_sheet_workbook(std::vector<std::uint8_t> bytes, std::string_view sheet_name,
                                             SheetParser parse);

}  // namespace tabrivo::intake::text
