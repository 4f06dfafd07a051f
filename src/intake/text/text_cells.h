// Cells of the text formats (CSV, HTML tables): every field arrives as text,
// and the ones that are plainly numbers become numbers, as spreadsheet
// programs show them. Texts that a number would change stay texts: leading
// zeros ("0012", an account code) and digit strings of more than 15
// significant digits (identity and bank numbers), which a double cannot hold.
#pragma once

#include <cstdint>
#include <string_view>

#include "intake/cell.h"

namespace tabrivo::intake::text {

// Appends the field at (row, column) to `sheet`; a field that is empty after
// trimming White_Space adds nothing. Rows must be added in order.
void add_text_field(SheetCells& sheet, std::uint32_t row, std::uint32_t column, std::string_view field);

}  // namespace tabrivo::intake::text
