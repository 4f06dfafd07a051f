// The cells of one worksheet substream of a BIFF8 workbook.
//
// Reads, from the sheet's BOF to its EOF: NUMBER, RK, MULRK, LABELSST,
// LABEL, BOOLERR, FORMULA (number, boolean, error or empty-text results; a
// text result follows in STRING). BLANK and MULBLANK only format a cell and
// DIMENSIONS may count formatted cells, so none of them widens the used range.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intake/cell.h"

namespace tabrivo::intake::xls {

// `sst` is copied into the result's texts; `xf_kinds` classify numbers by
// the cell's XF index. Throws SheetReadError when the substream is corrupt
// (truncated records, string indexes out of range).
SheetCells read_biff_sheet(std::span<const std::uint8_t> stream, std::size_t offset,
                           const std::vector<std::string>& sst, const std::vector<CellKind>& xf_kinds,
                           std::string_view byte_charset = {});

// Whether the sheet substream at `offset` has a record holding a value
// (number, text, boolean, error or formula) before its EOF. Walks the
// records up to the first such one, which follows the few header records
// (DIMENSIONS is not trusted: writers leave it zero or wrong). A FORMULA
// counts even when its cached result is an empty text, and a LABELSST even
// when its string is empty: the shared strings are not read for this.
// Throws SheetReadError when there is no BOF at the offset.
bool biff_sheet_holds_data(std::span<const std::uint8_t> stream, std::size_t offset);

}  // namespace tabrivo::intake::xls
