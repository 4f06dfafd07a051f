// The shared string table (xl/sharedStrings.xml).
//
// Reads: <sst><si> items, each either one <t> or rich-text runs <r><t>
// that are joined; phonetic runs <rPh> are skipped. Texts are decoded
// (_xHHHH_ escapes included) and trimmed of White_Space, since every use of
// a shared string in a grid is a text cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::intake::xlsx {

// Throws XmlError when the part is malformed.
std::vector<std::string> read_shared_strings(std::string_view xml);

}  // namespace tabrivo::intake::xlsx
