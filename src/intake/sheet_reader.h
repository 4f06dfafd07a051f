// Reads one sheet of a workbook into SheetGrid JSON text: the reader is
// chosen by the path's ending, the sheet by its exact name.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::intake {

// The grid of sheet `sheet` of the workbook at `path`. A path ending in
// neither ".xlsx" nor ".xls", a missing sheet or a sheet whose cells cannot
// be read give the empty grid "[]". Throws DisplayError "Failed to open .xlsx
// file" or "Failed to open .xls file" when the workbook cannot be opened.
std::string read_sheet_grid_json(std::string_view path, std::string_view sheet);

}  // namespace tabrivo::intake
