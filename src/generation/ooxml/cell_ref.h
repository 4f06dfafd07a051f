// Cell addresses: 1-based row and column numbers and their A1 texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrivo::generation::ooxml {

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

// "A" for 1, "AA" for 27. Column must be 1..kMaxColumns.
std::string column_letters(std::uint32_t column);
// 1 for "A"; 0 when the text is not a column name.
std::uint32_t column_number(std::string_view letters);

struct CellRef {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
};
// Parses "B12" (a "$" before either part is allowed); row 0 when malformed.
CellRef parse_cell_ref(std::string_view text);
std::string cell_ref_text(std::uint32_t row, std::uint32_t column);

}  // namespace tabrivo::generation::ooxml
