// Fills one 凭证表 sheet from a slice of the merged journal: the ten journal
// columns by position, a running line number in A that continues across
// voucher sheets, and in M a lookup of the account name in file 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "generation/ooxml/worksheet.h"
#include "generation/sheet_writing.h"

namespace tabrivo::generation {

inline constexpr std::size_t kRowsPerSheet = 190000;

// `sheet_number` counts from 1; line numbers start at
// (sheet_number - 1) * rows_per_sheet + 1. Returns the rows of the marked
// cells; throws DisplayError when the slice has more than ten columns.
ErrorRows write_voucher_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                              const RowSlice& rows, const LookupTarget& target,
                              std::size_t rows_per_sheet = kRowsPerSheet);

}  // namespace tabrivo::generation
