// Reads one sheet of a workbook into SheetGrid JSON text: the reader is
// chosen by the file's content, the sheet by its exact name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "intake/cell.h"
#include "intake/row_sink.h"
#include "intake/sheet_grid.h"

namespace tabrivo::intake {

// One sheet's typed cells, where its rows lie and how its date serials count.
struct ReadSheet {
  SheetCells cells;
  GridLayout layout;
  bool date1904 = false;
};

// The cells of sheet `sheet` of the workbook at `path`, with the failures of
// read_sheet_grid_json below (the used-range limits included). A `sink` is
// handed the rows as they are read (see Workbook::read_sheet_to); ReadCancelled
// passes through.
ReadSheet read_sheet_cells(std::string_view path, std::string_view sheet, RowSink* sink = nullptr);

// The grid of sheet `sheet` of the workbook at `path`; "[]" for a sheet
// without values. Throws DisplayError with a Chinese text naming the file
// (and the sheet) and the cause when the workbook cannot be opened, the
// sheet does not exist or its cells cannot be read; the technical cause
// goes with it for the log.
// `first_sheet_row`, when given, receives the sheet row (from 1) of the
// grid's first row: a used range may start below row 1.
std::string read_sheet_grid_json(std::string_view path, std::string_view sheet,
                                 std::uint32_t* first_sheet_row = nullptr);

}  // namespace tabrivo::intake
