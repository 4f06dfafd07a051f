// Fills one 核算项目明细表 sheet from a slice of the matched auxiliary detail
// table: fourteen columns by position, a running line number in A that
// continues across sheets, and in J a lookup of the account name in file 1.
#pragma once

#include <cstdint>

#include "generation/ooxml/worksheet.h"
#include "generation/sheet_writing.h"
#include "generation/voucher_writer.h"

namespace tabrivo::generation {

// As write_voucher_sheet; throws DisplayError for more than fourteen columns.
ErrorRows write_subsidiary_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                                 const RowSlice& rows, const LookupTarget& target,
                                 std::size_t rows_per_sheet = kRowsPerSheet);

}  // namespace tabrivo::generation
