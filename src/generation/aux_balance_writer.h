// Fills one 核算项目余额表 sheet from a slice of the merged auxiliary balance
// table: data by column position for the balance style, lookups of the
// account name (B) and direction (G) in file 1, and for two styles the
// formulas that derive the balance columns the cleaned table lacks.
#pragma once

#include <string_view>

#include "generation/ooxml/worksheet.h"
#include "generation/sheet_writing.h"

namespace tabrivo::generation {

// Returns the rows of the marked cells; throws DisplayError when the slice
// has more columns than the style's sheet takes.
ErrorRows write_auxiliary_sheet(ooxml::Worksheet& sheet, std::string_view balance_style,
                                const RowSlice& rows, const LookupTarget& target);

}  // namespace tabrivo::generation
