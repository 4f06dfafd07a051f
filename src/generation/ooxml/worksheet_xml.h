// Reading a worksheet part into a Worksheet, and writing one back out in the
// element order the schema requires, rows in independent pieces so that the
// pieces can be rendered and compressed in parallel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generation/ooxml/cell_format.h"
#include "generation/ooxml/worksheet.h"
#include "generation/ooxml/xml_tree.h"

namespace tabrivo::generation::ooxml::detail {

class SheetReader {
 public:
  // Fills `sheet` (fresh, named) from the parsed sheet part. Throws
  // std::runtime_error on references it cannot resolve.
  static void read(Worksheet& sheet, const XmlElement& root, const std::vector<std::string>& shared_strings,
                   const ParsedStyles& styles);
  static void set_comments(Worksheet& sheet, std::vector<Comment> comments) { sheet.comments_ = std::move(comments); }
  static void add_local_name(Worksheet& sheet, LocalName name) { sheet.local_names_.push_back(std::move(name)); }
  static void set_theme(Worksheet& sheet, std::shared_ptr<const std::string> theme) { sheet.theme_ = std::move(theme); }
};

// Renders one sheet for saving. The id tables map the sheet's own text and
// format indices to the workbook's shared strings and cellXfs.
class SheetWriter {
 public:
  static constexpr std::uint32_t kRowsPerPiece = 2048;

  SheetWriter(const Worksheet& sheet, const std::vector<std::uint32_t>& text_ids,
              const std::vector<std::uint32_t>& format_ids, bool selected, std::string legacy_drawing_rid);

  // Pieces: 0 is the head plus the first rows, the last one ends with the tail.
  std::size_t piece_count() const;
  void render_piece(std::size_t piece, std::string& out) const;

 private:
  void render_head(std::string& out) const;
  void render_rows(std::uint32_t first_row, std::uint32_t end_row, std::string& out) const;
  void render_tail(std::string& out) const;
  // From the cell's " s=..." on: the type of the stored result, formula, result.
  void render_formula(std::uint32_t index, std::string_view row_digits, std::string& out) const;

  const Worksheet& sheet_;
  const std::vector<std::uint32_t>& text_ids_;
  const std::vector<std::uint32_t>& format_ids_;
  bool selected_;
  std::string legacy_drawing_rid_;
  std::vector<std::string> letters_;
};

// A cell's text (shared strings and stored results). Control characters XML
// 1.0 forbids are written in the _xHHHH_ escape spreadsheet programs read
// back as the same character; "_x" itself is escaped so that a literal
// "_x0041_" survives. U+FFFE, U+FFFF and bytes that are no UTF-8 become
// U+FFFD (xml_tree.h), so every part we write is well-formed.
void append_cell_text(std::string& out, std::string_view text);

// A finite number in the shortest text that reads back as the same double.
void append_number(std::string& out, double value);

// Sheet names of the local names' formulas, for the defined names of workbook.xml.
const std::vector<LocalName>& local_names_of(const Worksheet& sheet);

}  // namespace tabrivo::generation::ooxml::detail
