// Formulas kept relative to the row of their cell. The writers give every
// row of a sheet the same formula but for its own row number (the lookup
// "IF(L5="",...MATCH(L5,...))" in row 5, with L6 in row 6, ...); written with
// a mark in place of that number they are one text for the whole sheet.
// The mark is a control character, which no formula read from a file can
// hold (XML cannot carry it), so the original comes back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrivo::generation::ooxml::detail {

inline constexpr char kRowMark = '\x01';

// Writes `formula` to `out` with kRowMark in place of every row number of a
// cell reference (digits after a column letter or "$") that equals `row`.
// False, with `out` unspecified, when nothing was replaced or the formula
// already holds the mark: then it is kept as it is.
bool to_row_relative(std::string_view formula, std::uint32_t row, std::string& out);

// Calls `text(piece)` for each piece of `pattern` between marks and
// `text(row digits)` for each mark.
template <typename Text>
void for_each_piece(std::string_view pattern, std::string_view row_digits, Text&& text) {
  for (std::size_t mark = pattern.find(kRowMark); mark != std::string_view::npos;
       mark = pattern.find(kRowMark)) {
    text(pattern.substr(0, mark));
    text(row_digits);
    pattern.remove_prefix(mark + 1);
  }
  text(pattern);
}

}  // namespace tabrivo::generation::ooxml::detail
