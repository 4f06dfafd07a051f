// The steps recognition proposes for layouts a column mapping cannot read
// as they are: voucher fields standing only on each voucher's first line,
// a period column (2020.5, 2026年2期), one unsigned amount beside a 借/贷
// column, code and name in one cell, a voucher word and number in one cell,
// and total rows inside the data. A column a step reads in place of a field
// is set to 不适用; the step's "into" names the fields it gives.
#pragma once

#include <cstddef>
#include <vector>

#include "mapping/mapping_page.h"
#include "recognition/column_choice.h"
#include "recognition/header_rows.h"
#include "recognition/recognizer.h"
#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

// `rows` are the sheet's first rows, the data in [first, end). The steps
// come in the order they are to be applied (fillDown first, row filters last).
std::vector<ProposedStep> propose_steps(mapping::MappingPage page, const std::vector<steps::Row>& rows,
                                        std::size_t first, std::size_t end, const HeaderBlock& header,
                                        std::vector<ColumnChoice>& columns);

}  // namespace tabrivo::recognition
