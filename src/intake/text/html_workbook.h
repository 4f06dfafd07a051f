// An HTML page holding tables, which accounting systems export under an
// .xls name and spreadsheet programs open as one sheet: the rows of all its
// tables in document order, colspan and rowspan honoured.
//
// Parsed by libxml2's HTML parser in SAX mode: it is Debian's long-kept
// parser of real-world (unclosed, misnested) HTML, and SAX keeps a 500,000
// row page from becoming a tree of millions of nodes. The page's character
// set comes from its <meta> charset, else UTF-8 when the bytes are valid
// UTF-8, else GB18030; the text is converted before parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::text {

std::unique_ptr<Workbook> open_html(std::vector<std::uint8_t> bytes, std::string_view sheet_name);

// The cells of the page's tables (tests, fuzzing).
SheetCells parse_html_tables(std::string_view bytes);

}  // namespace tabrivo::intake::text
