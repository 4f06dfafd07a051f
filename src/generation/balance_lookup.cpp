/*
 * Reads three columns of a filled balance sheet into one flat cell list and answers code lookups
 * from it. The constructor walks the sheet once and fills cells_, while codes_ and the two maps
 * refer to those cells by index. lookup then picks a map by the kind of the key, or walks codes_
 * in sheet order when a text key holds wildcards. The list that gives the results also feeds
 * external_book, so linked files carry the same values.
 */
#include "generation/balance_lookup.h"

#include "generation/import_format.h"

namespace tabrivo::generation {
namespace {

using Kind = formula::Value::Kind;

constexpr std::uint32_t kCodeColumn = 2;       // B
constexpr std::uint32_t kNameColumn = 3;       // C
constexpr std::uint32_t kDirectionColumn = 6;  // F

// The value a cell holds as a formula reads it; nothing for an empty cell.
std::optional<ooxml::ExternalCell> read_cell(const ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column) {
  const auto view = sheet.cell(row, column);
  if (!view) return std::nullopt;
  ooxml::ExternalCell cell{row, column, Kind::Text, 0, {}};
  switch (view->kind) {
    case ooxml::CellKind::Blank: return std::nullopt;
    case ooxml::CellKind::Text: cell.text = view->text; break;
    case ooxml::CellKind::Number:
      cell.kind = Kind::Number;
      cell.number = view->number;
      break;
    case ooxml::CellKind::Formula:
      // A formula without a stored result counts as an empty cell, just like a blank one.
      if (view->result.kind == Kind::None) return std::nullopt;
      cell.kind = view->result.kind;
      cell.number = view->result.number;
      cell.text = view->result.text;
      break;
  }
  return cell;
}

bool has_wildcard(std::string_view text) { return text.find_first_of("*?~") != std::string_view::npos; }

// Length of the UTF-8 character at the start of `text` (1 for a stray byte).
std::size_t character_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  // The lead byte gives the length: 0xE7 gives 3, while a continuation byte such as 0x85 falls
  // through to 1. `text` must not be empty.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Keeps a character cut off at the end of the text from reaching past it.
  return std::min(length, text.size());
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  const char head = pattern.front();
  // Tries the rest of the pattern after an empty run first, then after one more character each
  // time. The end of the text is tried too, so "a*" matches "a".
  if (head == '*') {
    for (std::size_t at = 0;; at += character_length(text.substr(at))) {
      if (wildcard_match(pattern.substr(1), text.substr(at))) return true;
      if (at >= text.size()) return false;
    }
  }
  if (text.empty()) return false;
  const std::size_t text_char = character_length(text);
  if (head == '?') return wildcard_match(pattern.substr(1), text.substr(text_char));
  std::string_view literal = pattern.substr(0, character_length(pattern));
  std::size_t pattern_used = literal.size();
  // "~*" becomes the literal "*" and uses two bytes of the pattern. A "~" that ends the pattern
  // stands for itself.
  if (head == '~' && pattern.size() > 1) {
    literal = pattern.substr(1, character_length(pattern.substr(1)));
    pattern_used = 1 + literal.size();
  }
  return text.substr(0, text_char) == literal && wildcard_match(pattern.substr(pattern_used), text.substr(text_char));
}

BalanceLookup::BalanceLookup(const ooxml::Worksheet& sheet) {
  for (std::uint32_t r = 1; r <= sheet.last_row(); ++r) {
    std::int32_t code = -1;
    Row row;
    // Going B, C, F keeps cells_ ordered by row and then by column.
    for (const std::uint32_t column : {kCodeColumn, kNameColumn, kDirectionColumn}) {
      auto cell = read_cell(sheet, r, column);
      if (!cell) continue;
      const auto index = static_cast<std::int32_t>(cells_.size());
      if (column == kCodeColumn) code = index;
      if (column == kNameColumn) row.name = index;
      if (column == kDirectionColumn) row.direction = index;
      cells_.push_back(std::move(*cell));
    }
    // A row without a code stays in cells_ but can't be found by a lookup.
    if (code < 0) continue;
    const ooxml::ExternalCell& key = cells_[static_cast<std::size_t>(code)];
    codes_.emplace_back(code, row);
    // try_emplace keeps the first row of a repeated code. The text "1001" and the number 1001 live
    // in separate maps and never match each other.
    if (key.kind == Kind::Text) by_text_.try_emplace(formula::folded(key.text), row);
    if (key.kind == Kind::Number) by_number_.try_emplace(key.number, row);
  }
}

formula::Value BalanceLookup::value_of(std::int32_t cell) const {
  if (cell < 0) return {};
  const ooxml::ExternalCell& found = cells_[static_cast<std::size_t>(cell)];
  return {found.kind, found.number, found.text};
}

formula::Value BalanceLookup::result_of(const Row& row, LookupColumn column) const {
  // An empty name or direction cell comes back as 0, not as an empty value.
  return formula::stored(value_of(column == LookupColumn::Name ? row.name : row.direction));
}

formula::Value BalanceLookup::lookup(const formula::Value& key, LookupColumn column) const {
  if (key.kind == Kind::None || (key.kind == Kind::Text && key.text.empty())) return formula::text("");
  if (key.kind == Kind::Error) return key;
  if (key.kind == Kind::Number) {
    const auto found = by_number_.find(key.number);
    return found == by_number_.end() ? formula::Value::of_error(formula::kNotAvailable) : result_of(found->second, column);
  }
  const std::string wanted = formula::folded(key.text);
  // The maps serve exact keys only, so even an escaped "~*" needs the scan below.
  if (!has_wildcard(wanted)) {
    const auto found = by_text_.find(wanted);
    return found == by_text_.end() ? formula::Value::of_error(formula::kNotAvailable) : result_of(found->second, column);
  }
  for (const auto& [code, row] : codes_) {
    const ooxml::ExternalCell& cell = cells_[static_cast<std::size_t>(code)];
    if (cell.kind == Kind::Text && wildcard_match(wanted, formula::folded(cell.text))) return result_of(row, column);
  }
  return formula::Value::of_error(formula::kNotAvailable);
}

std::shared_ptr<const ooxml::ExternalBook> BalanceLookup::external_book(std::string file_name) const {
  return std::make_shared<const ooxml::ExternalBook>(
      ooxml::ExternalBook{std::move(file_name), std::string(kBalanceSheetName), cells_});
}

}  // namespace tabrivo::generation
