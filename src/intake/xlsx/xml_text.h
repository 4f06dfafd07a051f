// Text of XML character data as spreadsheet parts write it: the five named
// entities, numeric character references, and the _xHHHH_ escapes by which
// the package format stores characters XML cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::intake::xlsx {

// Appends `raw` (character data between tags) with entities and character
// references decoded. An unknown or malformed reference is kept as written.
void append_xml_text(std::string& out, std::string_view raw);

// Replaces each _xHHHH_ escape by its character (_x005F_ gives "_").
std::string decode_escaped_characters(std::string text);

// The local part of a possibly prefixed XML name ("x:row" gives "row").
inline std::string_view local_name(std::string_view name) noexcept {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace tabrivo::intake::xlsx
