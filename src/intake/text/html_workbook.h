// An HTML page holding tables, which accounting systems export under an
// .xls name and spreadsheet programs open as one sheet: the rows of all its
// tables in document order, colspan and rowspan honoured.
//
// Parsed by libxml2's HTML parser in SAX mode: it is Debian's long-kept
// parser of real-world (unclosed, misnested) HTML, and SAX keeps a 500,000
// row page from becoming a tree of millions of nodes. A page in the plain
// subset most exports write (strictly nested table tags, text-only cells) is
// first tried by a scanner of our own, which gives the same cells in a
// fraction of the parser's time; it hands every other page to the parser. The page's character
// set comes from its <meta> charset, else UTF-8 when the bytes are valid
// UTF-8, else GB18030; the text is converted before parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::text {

std::unique_ptr<Workbook> open_html(std::vector<std::uint8_t> bytes, std::string_view sheet_name);

// The cells of the page's tables (tests, fuzzing).
SheetCells parse_html_tables(std::string_view bytes);

// The two ways to them, for tests and fuzzing that compare them on UTF-8
// text: the plain scanner gives nullopt for a page outside its subset.
std::optional<SheetCells> scan_plain_html_tables(std::string_view page);
SheetCells parse_html_tables_with_libxml(std::string_view page);

}  // namespace tabrivo::intake::text
