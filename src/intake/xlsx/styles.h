// Number formats of the cell styles (xl/styles.xml): which style index shows
// its numbers as dates, durations or plain numbers.
//
// Reads: <numFmts><numFmt numFmtId formatCode> and <cellXfs><xf numFmtId>,
// in order; the position of an xf in cellXfs is the s attribute of a cell.
#pragma once

#include <string_view>
#include <vector>

#include "intake/cell.h"

namespace tabrivo::intake::xlsx {

// The kind of number per cellXfs index. Throws XmlError when malformed.
std::vector<CellKind> read_style_kinds(std::string_view xml);

}  // namespace tabrivo::intake::xlsx
