// Fills 科目余额表-1 from the cleaned balance table: data by column position
// for the balance style, a running number in A, and the style's formulas that
// sign the balances and check that each row balances.
#pragma once

#include <string_view>

#include "generation/ooxml/worksheet.h"
#include "generation/sheet_writing.h"
#include "table/table.h"

namespace tabrivo::generation {

// Returns the rows of the cells it marked as errors. Throws DisplayError when
// the table has more columns than the style's sheet takes.
ErrorRows write_balance_sheet(ooxml::Worksheet& sheet, std::string_view balance_style,
                              const table::Table& balance);

}  // namespace tabrivo::generation
