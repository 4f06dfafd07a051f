/*
 * Converts between 1-based row and column numbers and their A1 texts; parsing reports malformed or
 * out-of-range input as 0 instead of throwing.
 */
#include "generation/ooxml/cell_ref.h"

namespace tabrivo::generation::ooxml {

std::string column_letters(std::uint32_t column) {
  std::string letters;
  while (column > 0) {
    // Letters act as digits 1 to 26 with no zero, hence the minus one: 28 gives remainder 1 ('B'),
    // then 27 / 26 = 1 gives 'A', so "AB".
    const std::uint32_t rem = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + rem));
    column = (column - 1) / 26;
  }
  return letters;
}

std::uint32_t column_number(std::string_view letters) {
  // Three letters reach 18278, already past kMaxColumns, so longer names can be refused before
  // summing.
  if (letters.empty() || letters.size() > 3) return 0;
  std::uint32_t number = 0;
  for (char ch : letters) {
    if (ch < 'A' || ch > 'Z') return 0;
    number = number * 26 + static_cast<std::uint32_t>(ch - 'A' + 1);
  }
  return number <= kMaxColumns ? number : 0;
}

CellRef parse_cell_ref(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  std::size_t split = 0;
  while (split < text.size() && text[split] >= 'A' && text[split] <= 'Z') ++split;
  CellRef ref;
  ref.column = column_number(text.substr(0, split));
  std::string_view digits = text.substr(split);
  if (!digits.empty() && digits.front() == '$') digits.remove_prefix(1);
  // Seven digits stay below 10 million, so the row cannot overflow before it is checked against
  // kMaxRows.
  if (ref.column == 0 || digits.empty() || digits.size() > 7) return {};
  std::uint32_t row = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return {};
    row = row * 10 + static_cast<std::uint32_t>(ch - '0');
  }
  if (row == 0 || row > kMaxRows) return {};
  ref.row = row;
  return ref;
}

std::string cell_ref_text(std::uint32_t row, std::uint32_t column) {
  return column_letters(column) + std::to_string(row);
}

}  // namespace tabrivo::generation::ooxml
