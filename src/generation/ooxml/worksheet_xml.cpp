// Worksheet part in and out. Map of what is read from xl/worksheets/sheetN.xml:
//   sheetData/row (r, s, customFormat, ht, customHeight, hidden)
//     c (r, s, t = s | inlineStr | str | b | e | n) with v, f, is
//   cols/col (min, max, style, ...)
//   every other element of the worksheet is kept as it is and written back in
//   schema order; dimension is recomputed, and parts we do not carry (drawings,
//   tables, controls) are dropped together with their elements.
#include "generation/ooxml/worksheet_xml.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "generation/ooxml/cell_ref.h"
#include "generation/ooxml/formula_rows.h"

namespace tabrivo::generation::ooxml::detail {

namespace {

// CT_Worksheet child order; elements not listed are dropped.
constexpr std::string_view kSchemaOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};
// Rebuilt on save, or parts that are not carried over.
constexpr std::string_view kNotKept[] = {"dimension", "cols", "sheetData", "drawing", "legacyDrawing",
                                         "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                                         "tableParts"};

// The position serves both as a sort key and as a filter: sheetPr is 0, sheetData is 5, and -1
// marks a name that is not to be kept. Callers pass the name without its namespace prefix.
int schema_rank(std::string_view name) {
  const auto at = std::find(std::begin(kSchemaOrder), std::end(kSchemaOrder), name);
  return at == std::end(kSchemaOrder) ? -1 : static_cast<int>(at - std::begin(kSchemaOrder));
}

// Parsing stops at the first non-digit, so "12x" gives 12. A missing attribute, an empty text, a
// minus sign or a value over 32 bits gives the fallback.
std::uint32_t parse_uint(const std::string* text, std::uint32_t fallback) {
  if (text == nullptr) return fallback;
  std::uint32_t value = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
  return result.ec == std::errc() ? value : fallback;
}

bool is_true(const std::string* text) { return text != nullptr && (*text == "1" || *text == "true"); }

// Relationship ids point into the relationships of the package the sheet was read from and would
// mean nothing, or something else, in the saved one. Nested elements are covered by the recursion.
void strip_relationship_ids(XmlElement& element) {
  std::erase_if(element.attributes, [](const auto& kv) { return kv.first == "r:id"; });
  for (auto& node : element.children)
    if (node.element) strip_relationship_ids(*node.element);
}

void append_uint(std::string& out, std::uint64_t value) {
  // The longest 64-bit value has 20 digits, so the conversion cannot run out of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// "_xHHHH_" would be read back as an escaped character.
bool looks_escaped(std::string_view text) {
  // The caller has already matched the first underscore. The length test comes first so that
  // positions 1 to 6 can be read; "_x0041_" is the shortest text that passes.
  if (text.size() < 7 || text[1] != 'x' || text[6] != '_') return false;
  return std::all_of(text.begin() + 2, text.begin() + 6, [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
}

}  // namespace

void append_number(std::string& out, double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// Copies ordinary text in whole runs and interrupts a run only for a character that needs
// replacing. For "a&b" it flushes "a" at index 1, appends "&amp;", sets start to 2 and flushes "b"
// at the end.
void append_cell_text(std::string& out, std::string_view text) {
  std::size_t start = 0;
  std::size_t idx = 0;
  const auto flush = [&] { out.append(text.data() + start, idx - start); };
  while (idx < text.size()) {
    const unsigned char ch = static_cast<unsigned char>(text[idx]);
    if (ch >= 0x80) {
      const XmlChar found = xml_char_at(text, idx);
      if (found.allowed) {
        // A permitted multi-byte character is stepped over as a whole and stays in the current
        // run, so its later bytes are not examined on their own.
        idx += found.length;
        continue;
      }
      // U+FFFE and U+FFFF are no characters, and bytes that are no UTF-8
      // hold no text a reader could agree on: both show as U+FFFD.
      flush();
      out += kReplacementUtf8;
      idx += found.length;
      start = idx;
      continue;
    }
    const char* escaped = nullptr;
    char buffer[8];
    if (ch == '&') {
      escaped = "&amp;";
    } else if (ch == '<') {
      escaped = "&lt;";
    } else if (ch == '>') {
      escaped = "&gt;";
    } else if (ch == '_' && looks_escaped(text.substr(idx))) {
      // Only the underscore is escaped, which is enough to break the pattern: "_x0041_" is written
      // as "_x005F_x0041_" and reads back as the original seven characters.
      escaped = "_x005F_";
    } else if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
      // XML 1.0 cannot hold these control characters, so they take the spreadsheet's own escape:
      // byte 1 becomes "_x0001_". The seven characters and the terminator fill the buffer exactly.
      std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(ch));
      escaped = buffer;
    }
    if (escaped == nullptr) {
      ++idx;
      continue;
    }
    flush();
    out += escaped;
    start = ++idx;
  }
  flush();
}

const std::vector<LocalName>& local_names_of(const Worksheet& sheet) { return sheet.local_names(); }

// Fills a newly made sheet: columns and kept elements are appended to what is there. Formats come
// first because every style index is checked against them, and columns come before rows because
// new cells look up their column's format.
void SheetReader::read(Worksheet& sheet, const XmlElement& root, const std::vector<std::string>& shared_strings,
                       const ParsedStyles& styles) {
  sheet.formats_ = styles.formats;
  sheet.default_font_ = styles.default_font;
  sheet.root_attributes_.clear();
  for (const auto& [key, value] : root.attributes)
    if (key.rfind("xmlns", 0) == 0 || key == "mc:Ignorable") sheet.root_attributes_.emplace_back(key, value);
  const auto format_count = static_cast<std::uint32_t>(sheet.formats_.size());
  // An index beyond the style table falls back to format 0, so later lookups by a cell's, row's or
  // column's format stay within formats_.
  auto checked_format = [&](const std::string* text) {
    const std::uint32_t format = parse_uint(text, 0);
    return format < format_count ? format : 0;
  };

  if (const XmlElement* cols = root.child("cols")) {
    for (const XmlElement* col : cols->children_named("col")) {
      ColumnRange range;
      range.first = parse_uint(col->attribute("min"), 0);
      range.last = std::min(parse_uint(col->attribute("max"), 0), kMaxColumns);
      // Column 0 or a reversed range is skipped; the loop below subtracts 1 from the first column.
      if (range.first == 0 || range.last < range.first) continue;
      range.format = checked_format(col->attribute("style"));
      range.element = *col;
      sheet.columns_.push_back(std::move(range));
    }
    // The lookup table ends at the last column that has a format. With columns 1-3 in format 5 and
    // 4-16384 in format 0 it has 3 entries, which also keeps the room reserved for each new row
    // small.
    std::uint32_t widest = 0;
    for (const auto& range : sheet.columns_)
      if (range.format != 0) widest = std::max(widest, range.last);
    sheet.column_formats_.assign(widest, 0);
    for (const auto& range : sheet.columns_)
      for (std::uint32_t column = range.first; column <= std::min(range.last, widest); ++column)
        sheet.column_formats_[column - 1] = range.format;
  }

  if (const XmlElement* data = root.child("sheetData")) {
    std::uint32_t next_row = 1;
    for (const XmlElement* row_element : data->children_named("row")) {
      // A row without a number follows the one before it: after row 3 comes row 4.
      const std::uint32_t row = parse_uint(row_element->attribute("r"), next_row);
      if (row == 0 || row > kMaxRows) throw std::runtime_error("row number out of range in sheet " + sheet.name_);
      next_row = row + 1;
      if (sheet.rows_.size() < row) sheet.rows_.resize(row);
      Row& target = sheet.rows_[row - 1];
      target.custom_format = is_true(row_element->attribute("customFormat"));
      target.format = checked_format(row_element->attribute("s"));
      // customHeight is looked at only when a height is given, as it says nothing without one.
      if (const std::string* height = row_element->attribute("ht")) {
        target.height = std::strtof(height->c_str(), nullptr);
        target.custom_height = is_true(row_element->attribute("customHeight"));
      }
      target.hidden = is_true(row_element->attribute("hidden"));
      std::uint32_t next_column = 1;
      for (const XmlElement* cell_element : row_element->children_named("c")) {
        std::uint32_t column = next_column;
        if (const std::string* ref = cell_element->attribute("r")) {
          const CellRef parsed = parse_cell_ref(*ref);
          // A cell whose reference names another row is an error in the input; accepting it would
          // put the value in the wrong place.
          if (parsed.row != row) throw std::runtime_error("bad cell reference " + *ref + " in sheet " + sheet.name_);
          column = parsed.column;
        }
        next_column = column + 1;
        // The cell is created even if it turns out to have no value, so cells that carry only a
        // style survive a round trip.
        Cell& cell = sheet.cell_slot(row, column);
        // Replaces the row or column default that cell_slot applied: in the file, a cell without a
        // style means format 0. The setters below keep this format.
        cell.format = checked_format(cell_element->attribute("s"));
        const std::string* type = cell_element->attribute("t");
        const XmlElement* value = cell_element->child("v");
        const XmlElement* formula = cell_element->child("f");
        const std::string value_text = value ? value->text_content() : std::string();
        // The formula is tested before the type, since the type then describes the formula's
        // stored result. That result is not taken over, so the cell has none after reading. An <f>
        // without text falls through, and the cell keeps its stored value.
        if (formula != nullptr && !formula->text_content().empty()) {
          sheet.set_formula(row, column, formula->text_content());
        } else if (type != nullptr && *type == "s" && value != nullptr) {
          // An unreadable index becomes UINT32_MAX and so fails the range check below instead of
          // passing as string 0.
          const std::uint32_t index = parse_uint(&value_text, UINT32_MAX);
          if (index >= shared_strings.size())
            throw std::runtime_error("shared string index out of range in sheet " + sheet.name_);
          sheet.set_text(row, column, shared_strings[index]);
        } else if (type != nullptr && *type == "inlineStr") {
          const XmlElement* inline_string = cell_element->child("is");
          // The runs of a rich text are joined into plain text; a missing <is> gives an empty text
          // cell.
          sheet.set_text(row, column, inline_string ? inline_string->text_content() : std::string());
        } else if (type != nullptr && (*type == "str" || *type == "e")) {
          // Stored errors are kept as their text, so "#N/A" arrives as a text cell.
          sheet.set_text(row, column, value_text);
        } else if (value != nullptr) {
          // Handles numbers, cells without a type and booleans, which become 1 or 0. What cannot
          // be parsed as a number is kept as text, so the value is not lost.
          double number = 0;
          const auto result = std::from_chars(value_text.data(), value_text.data() + value_text.size(), number);
          if (result.ec == std::errc())
            sheet.set_number(row, column, number);
          else
            sheet.set_text(row, column, value_text);
        }
      }
    }
  }

  // Elements are kept in file order; render_head and render_tail later select them by name and
  // rank.
  for (const auto& node : root.children) {
    if (!node.element) continue;
    const std::string_view name = local_name(node.element->name);
    if (schema_rank(name) < 0) continue;
    if (std::find(std::begin(kNotKept), std::end(kNotKept), name) != std::end(kNotKept)) continue;
    XmlElement kept = *node.element;
    strip_relationship_ids(kept);
    sheet.elements_.push_back(std::move(kept));
  }
}

SheetWriter::SheetWriter(const Worksheet& sheet, const std::vector<std::uint32_t>& text_ids,
                         const std::vector<std::uint32_t>& format_ids, bool selected,
                         std::string legacy_drawing_rid)
    : sheet_(sheet),
      text_ids_(text_ids),
      format_ids_(format_ids),
      selected_(selected),
      legacy_drawing_rid_(std::move(legacy_drawing_rid)) {
  // Cells are in ascending column order, so the last one of each row is enough to find the widest
  // row.
  std::uint32_t widest = 0;
  for (const Row& row : sheet.rows_)
    if (!row.cells.empty()) widest = std::max<std::uint32_t>(widest, row.cells.back().column);
  letters_.reserve(widest + 1);
  // An unused entry at index 0 lets the 1-based column be used directly: letters_[1] is "A".
  letters_.emplace_back();
  for (std::uint32_t column = 1; column <= widest; ++column) letters_.push_back(column_letters(column));
}

std::size_t SheetWriter::piece_count() const {
  // Rounds up, so a last partial piece counts: if a piece held 1,000 rows, 2,001 rows would make 3
  // pieces. An empty sheet still has one piece, which carries the head and the tail.
  return std::max<std::size_t>(1, (sheet_.rows_.size() + kRowsPerPiece - 1) / kRowsPerPiece);
}

// Appends one slice of the document; the pieces joined in order from 0 make the whole part. It
// changes nothing in the sheet, so pieces may be rendered into separate strings at the same time.
void SheetWriter::render_piece(std::size_t piece, std::string& out) const {
  const auto rows = static_cast<std::uint32_t>(sheet_.rows_.size());
  const auto first = static_cast<std::uint32_t>(piece * kRowsPerPiece);
  const std::uint32_t end = std::min<std::uint32_t>(rows, first + kRowsPerPiece);
  if (piece == 0) render_head(out);
  // The piece's bounds are 0-based and render_rows takes 1-based rows with an exclusive end, hence
  // the 1 added to both.
  if (first < end) render_rows(first + 1, end + 1, out);
  if (piece + 1 == piece_count()) render_tail(out);
}

void SheetWriter::render_head(std::string& out) const {
  out += kXmlDeclaration;
  out += "<worksheet";
  bool has_relationship_prefix = false;
  for (const auto& [key, value] : sheet_.root_attributes_) {
    has_relationship_prefix = has_relationship_prefix || key == "xmlns:r";
    out += ' ' + key + "=\"";
    append_escaped_attribute(out, value);
    out += '"';
  }
  // The prefix must be declared even if the source did not have it, because render_tail may write
  // an r:id attribute.
  if (!has_relationship_prefix)
    out += " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  out += '>';
  // Each call writes one kind of element, so the order of the calls below is what puts the head
  // into schema order.
  auto write_kept = [&](std::string_view wanted) {
    for (const XmlElement& element : sheet_.elements_)
      if (local_name(element.name) == wanted) write_xml(element, out);
  };
  write_kept("sheetPr");
  // Dimension: the used range, A1 for an empty sheet.
  std::uint32_t last_row = 0, first_column = UINT32_MAX, last_column = 0, first_row = 0;
  for (std::uint32_t idx = 0; idx < sheet_.rows_.size(); ++idx) {
    const auto& cells = sheet_.rows_[idx].cells;
    if (cells.empty()) continue;
    // Row 0 does not exist and therefore marks that no cell has been seen yet. Blank cells count
    // as used: B2 to D2 together with A5 give A2:D5.
    if (first_row == 0) first_row = idx + 1;
    last_row = idx + 1;
    first_column = std::min<std::uint32_t>(first_column, cells.front().column);
    last_column = std::max<std::uint32_t>(last_column, cells.back().column);
  }
  out += "<dimension ref=\"";
  if (last_row == 0) {
    out += "A1";
  } else {
    out += cell_ref_text(first_row, first_column);
    if (last_row != first_row || last_column != first_column) out += ':' + cell_ref_text(last_row, last_column);
  }
  out += "\"/>";
  const bool has_views = std::any_of(sheet_.elements_.begin(), sheet_.elements_.end(),
                                     [](const XmlElement& element) { return local_name(element.name) == "sheetViews"; });
  if (!has_views)
    out += selected_ ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                     : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
  for (const XmlElement& element : sheet_.elements_) {
    if (local_name(element.name) != "sheetViews") continue;
    // Works on a copy, since the sheet is const and the selected state belongs to this save, not
    // to the sheet.
    XmlElement views = element;
    for (auto& node : views.children) {
      if (!node.element || local_name(node.element->name) != "sheetView") continue;
      if (selected_)
        node.element->set_attribute("tabSelected", "1");
      else
        node.element->remove_attribute("tabSelected");
      // Only the first sheetView is adjusted; the others are written as they were read.
      break;
    }
    write_xml(views, out);
  }
  write_kept("sheetFormatPr");
  if (!sheet_.columns_.empty()) {
    out += "<cols>";
    for (const ColumnRange& range : sheet_.columns_) {
      XmlElement col = range.element;
      // The kept <col> still has the style number of the workbook it came from, so the style is
      // replaced by this save's id; width and other attributes pass through.
      col.set_attribute("min", std::to_string(range.first));
      col.set_attribute("max", std::to_string(range.last));
      if (range.format != 0)
        col.set_attribute("style", std::to_string(format_ids_[range.format]));
      else
        col.remove_attribute("style");
      write_xml(col, out);
    }
    out += "</cols>";
  }
  // Left open here and closed by render_tail, with the rows of all pieces in between.
  out += "<sheetData>";
}

void SheetWriter::render_rows(std::uint32_t first_row, std::uint32_t end_row, std::string& out) const {
  const auto& texts = text_ids_;
  const auto& formats = format_ids_;
  for (std::uint32_t row = first_row; row < end_row; ++row) {
    const Row& data = sheet_.rows_[row - 1];
    const bool has_attributes = data.custom_format || data.custom_height || data.hidden;
    // Leaving a row out is allowed because each written row carries its own number.
    if (data.cells.empty() && !has_attributes) continue;
    char row_text[12];
    const auto row_end = std::to_chars(row_text, row_text + sizeof row_text, row).ptr;
    // The digits are made once per row and serve the row number, every cell reference and the row
    // marks in formulas.
    const std::string_view row_digits(row_text, static_cast<std::size_t>(row_end - row_text));
    out += "<row r=\"";
    out += row_digits;
    out += '"';
    if (data.custom_format) {
      out += " s=\"";
      append_uint(out, formats[data.format]);
      out += "\" customFormat=\"1\"";
    }
    if (data.height > 0) {
      char buffer[32];
      // Converting the float itself gives its shortest form: 14.4 is written as "14.4", while
      // widened to double it would come out as 14.399999618530273.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, data.height).ptr;
      out += " ht=\"";
      out.append(buffer, end);
      out += '"';
      if (data.custom_height) out += " customHeight=\"1\"";
    }
    if (data.hidden) out += " hidden=\"1\"";
    if (data.cells.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    for (const Cell& cell : data.cells) {
      out += "<c r=\"";
      out += letters_[cell.column];
      out += row_digits;
      out += '"';
      // The test is on the id in the saved workbook, not on the sheet's own index. Id 0 is what a
      // cell without the attribute has, so it can be left out.
      if (const std::uint32_t format = formats[cell.format]; format != 0) {
        out += " s=\"";
        append_uint(out, format);
        out += '"';
      }
      // The opening tag is still unfinished here because the type attribute depends on the kind;
      // each case has to close both the tag and the cell.
      switch (cell.kind) {
        case CellKind::Blank: out += "/>"; break;
        case CellKind::Text:
          out += " t=\"s\"><v>";
          // The cell's index counts within this sheet's texts; text_ids_ turns it into the index
          // in the workbook's shared strings.
          append_uint(out, texts[cell.index]);
          out += "</v></c>";
          break;
        case CellKind::Number:
          if (std::isfinite(cell.number)) {
            out += "><v>";
            append_number(out, cell.number);
            out += "</v></c>";
          } else {
            out += " t=\"e\"><v>#NUM!</v></c>";
          }
          break;
        case CellKind::Formula: render_formula(cell.index, row_digits, out); break;
      }
    }
    out += "</row>";
  }
}

// Continues the open <c> tag from render_rows, so the type attribute must be written before
// anything else. The formula comes next and the stored result after it, as the schema orders them.
void SheetWriter::render_formula(std::uint32_t index, std::string_view row_digits, std::string& out) const {
  using Kind = FormulaResult::Kind;
  const FormulaResult result = sheet_.formula_result(index);
  // A spreadsheet cannot hold NaN or infinity; those store the error value.
  const bool finite = result.kind != Kind::Number || std::isfinite(result.number);
  if (result.kind == Kind::Text) out += " t=\"str\"";
  if (result.kind == Kind::Error || !finite) out += " t=\"e\"";
  out += "><f>";
  const Worksheet::FormulaSlot& slot = sheet_.formula_slots_[index];
  const std::string_view stored = sheet_.formula_texts_[slot.formula];
  if (slot.relative) {
    // The pieces go straight to the output, so a formula shared by many rows is not first built as
    // a string for each of them.
    for_each_piece(stored, row_digits, [&](std::string_view piece) { append_escaped_text(out, piece); });
  } else {
    append_escaped_text(out, stored);
  }
  out += "</f>";
  switch (result.kind) {
    case Kind::None: break;
    case Kind::Number:
      out += "<v>";
      if (finite)
        append_number(out, result.number);
      else
        out += "#NUM!";
      out += "</v>";
      break;
    case Kind::Text:
      out += "<v>";
      // Text results need the _xHHHH_ escapes for control characters, while formulas and error
      // values get plain XML escaping.
      append_cell_text(out, result.text);
      out += "</v>";
      break;
    case Kind::Error:
      out += "<v>";
      append_escaped_text(out, result.text);
      out += "</v>";
      break;
  }
  out += "</c>";
}

void SheetWriter::render_tail(std::string& out) const {
  out += "</sheetData>";
  std::vector<const XmlElement*> tail;
  for (const XmlElement& element : sheet_.elements_) {
    const int rank = schema_rank(local_name(element.name));
    // Elements ranked before sheetData were already written by render_head and would otherwise
    // appear twice.
    if (rank > schema_rank("sheetData")) tail.push_back(&element);
  }
  // The sort is stable because some elements, such as conditionalFormatting, may occur several
  // times and must keep their order among themselves.
  std::stable_sort(tail.begin(), tail.end(), [](const XmlElement* left, const XmlElement* right) {
    return schema_rank(local_name(left->name)) < schema_rank(local_name(right->name));
  });
  const int legacy_rank = schema_rank("legacyDrawing");
  // An empty id means there is no legacy drawing to refer to, so it counts as already written.
  bool legacy_written = legacy_drawing_rid_.empty();
  for (const XmlElement* element : tail) {
    // The reference goes in front of the first element that ranks after it. With pageMargins and
    // extLst in the tail it is written between the two; if nothing ranks after it, the line below
    // the loop adds it at the end.
    if (!legacy_written && schema_rank(local_name(element->name)) > legacy_rank) {
      out += "<legacyDrawing r:id=\"" + legacy_drawing_rid_ + "\"/>";
      legacy_written = true;
    }
    write_xml(*element, out);
  }
  if (!legacy_written) out += "<legacyDrawing r:id=\"" + legacy_drawing_rid_ + "\"/>";
  out += "</worksheet>";
}

}  // namespace tabrivo::generation::ooxml::detail
