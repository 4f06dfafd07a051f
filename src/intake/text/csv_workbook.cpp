#include "intake/text/csv_workbook.h"

#include <array>
#include <string>

#include "intake/text/encoding.h"
#include "intake/text/one_sheet_workbook.h"
#include "intake/text/text_cells.h"

namespace tabrivo::intake::text {
namespace {

// Rows parsed between two hand-overs to a sink: the first piece already
// holds the head a page shows.
constexpr std::uint32_t kRowsPerPiece = 8192;

char separator_of(std::string_view text) {
  constexpr std::array<char, 3> kCandidates = {'\t', ',', ';'};
  std::array<std::size_t, 3> counts{};
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    for (std::size_t idx = 0; idx < kCandidates.size(); ++idx) counts[idx] += c == kCandidates[idx] ? 1 : 0;
  }
  std::size_t best = 1;  // a comma when the line has no separator at all
  for (std::size_t idx = 0; idx < kCandidates.size(); ++idx) {
    if (counts[idx] > counts[best]) best = idx;
  }
  return kCandidates[best];
}

}  // namespace

SheetCells parse_csv(std::string_view text, RowSink* sink) {
  SheetCells sheet;
  const char separator = separator_of(text);
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::string field;
  std::size_t pos = 0;
  const auto next_column = [&] {
    if (column + 1 >= kMaxColumns) throw SheetReadError("csv: more than 16384 fields in row " + std::to_string(row + 1));
    ++column;
  };
  // Parses on up to row `end_row` (or the end of the text); false once the
  // text is read.
  const auto parse_rows = [&](std::uint32_t end_row) {
    while (pos < text.size()) {
      field.clear();
      if (text[pos] == '"') {
        const std::size_t opened = pos++;
        while (true) {
          const std::size_t quote = text.find('"', pos);
          if (quote == std::string_view::npos) {
            throw SheetReadError("csv: the quoted field opened at byte " + std::to_string(opened) + " is not closed");
          }
          field.append(text.substr(pos, quote - pos));
          pos = quote + 1;
          if (pos < text.size() && text[pos] == '"') {
            field.push_back('"');
            ++pos;
            continue;
          }
          break;
        }
        // Text after the closing quote belongs to the field, as spreadsheet programs read it.
        while (pos < text.size() && text[pos] != separator && text[pos] != '\n' && text[pos] != '\r') {
          field.push_back(text[pos++]);
        }
      } else {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != separator && text[pos] != '\n' && text[pos] != '\r') ++pos;
        field.assign(text.substr(start, pos - start));
      }
      add_text_field(sheet, row, column, field);
      if (pos >= text.size()) return false;
      if (text[pos] == separator) {
        ++pos;
        next_column();
        // A separator at the very end still opens an (empty) last field.
        continue;
      }
      if (text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      if (row + 1 >= kMaxCsvRows) {
        if (pos < text.size()) throw SheetReadError("csv: more than 4194304 rows", FailureCause::TooLarge);
        return false;
      }
      ++row;
      column = 0;
      if (row == end_row) return pos < text.size();
    }
    return false;
  };
  // Piece by piece, so that a page shows the head of a long file while the
  // rest is parsed; every piece ends with a whole row.
  RowHandover handover(sink);
  for (bool more = true; more;) {
    handover.add([&] { more = parse_rows(row + kRowsPerPiece); }, sheet);
  }
  handover.end();
  return sheet;
}

std::unique_ptr<Workbook> open_csv(std::vector<std::uint8_t> bytes, std::string_view sheet_name) {
  return one_sheet_workbook(std::move(bytes), sheet_name, [](std::string_view raw, RowSink* sink) {
    return parse_csv(utf8_or_gb18030(raw), sink);
  });
}

}  // namespace tabrivo::intake::text
