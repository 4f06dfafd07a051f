// Comma- or tab-separated text (RFC 4180 quoting) in UTF-8, UTF-8 with a
// byte order mark, UTF-16 with one (Excel's "Unicode text"), or GBK/GB18030, as accounting systems export it under a
// .csv name or disguised as .xls.
//
// Written by hand: the quoting rules are a dozen lines, and no Debian
// library reads fields straight into our cell form without a copy per field.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::text {

// One sheet named `sheet_name`. The separator is the one of tab, comma and
// semicolon found most often outside quotes on the first line.
std::unique_ptr<Workbook> open_csv(std::vector<std::uint8_t> bytes, std::string_view sheet_name);

// The cells of CSV text already in UTF-8, handed to `sink` (when given) a
// few thousand rows at a time. Throws SheetReadError when a quoted field is
// never closed, ReadCancelled once the sink no longer wants the rows.
SheetCells parse_csv(std::string_view text, RowSink* sink = nullptr);

}  // namespace tabrivo::intake::text
