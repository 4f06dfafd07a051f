/*
 * Turns SpreadsheetML text into sheets of cells in one forward pass, with no tree in between. feed
 * checks a piece's characters, then alternates between the text up to the next '<' and one item of
 * markup. Start and end tags go to on_start and on_end, which follow the current row, column and
 * Data element, and add_cell stores the cell once its Data closes. State carries the open elements
 * and the sheet in progress from one feed to the next, so pieces must come in document order, with
 * finish after the last and the results taken after that.
 */
#include "intake/text/spreadsheet_ml_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/text.h"
#include "intake/cell.h"
#include "intake/workbook.h"
#include "intake/xlsx/xml_text.h"

namespace tabrivo::intake::text {
namespace {

using xlsx::local_name;

[[noreturn]] void damaged(const std::string& what) { throw SheetReadError("SpreadsheetML: " + what); }
// Bytes that are no UTF-8 are a text not valid in the file's encoding, the
// cause every reader gives them, not a broken file.
[[noreturn]] void invalid_text() {
  throw SheetReadError("SpreadsheetML: not well-formed (invalid UTF-8)", FailureCause::InvalidText);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes XML allows in a name: ASCII letters, digits, "-._:" and every byte of
// a multi-byte character. A name may not start with a digit, '-' or '.'.
constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == ':' || c >= 0x80;
  }
  return table;
}();

bool starts_name(char c) { return kNameBytes[static_cast<unsigned char>(c)] && !(c >= '0' && c <= '9') && c != '-' && c != '.'; }

// The gap from 0xD800 to 0xDFFF leaves out the surrogates: ED A0 80 has well-formed continuation
// bytes but decodes to 0xD800, so check_characters refuses it here.
bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Refuses bytes that are not UTF-8 and characters XML forbids (C0 controls
// other than tab and line ends, U+FFFE, U+FFFF), as an XML parser would: the
// cells are handed on as UTF-8, and a GBK export without its declaration
// must fail rather than give garbled text.
void check_characters(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  while (p < end) {
    // Eight ASCII bytes of 0x20 or more at a time: most of every export.
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      // Marks the top bit of a byte below 0x20: 0x09 - 0x20 wraps to 0xE9, top bit set, while 0x41
      // - 0x20 is 0x21, top bit clear. A borrow may also mark the byte above, but only when a
      // lower byte is below 0x20, so a word is at worst sent to the slower path without need.
      const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
      // Tabs and line ends stop the fast loop too. The code below takes one character, then the
      // loop is tried again from there.
      if (((word & kHighs) | below_space) != 0) break;
      p += 8;
    }
    // The fast loop may have used up the text exactly, and *p would then read past it.
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') damaged("not well-formed (invalid character)");
      ++p;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Bytes 80 to C1 and F5 to FF can't start a UTF-8 sequence. As an example of the decoding, E4
    // BD A0 gives 0x4, then 0x13D, then 0x4F60.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      invalid_text();
    }
    // A character split between two pieces would fail here, one reason why a piece may end only at
    // a row start or the document's end.
    if (static_cast<std::size_t>(end - p) < length) invalid_text();
    for (std::size_t idx = 1; idx < length; ++idx) {
      if (!is_continuation(p[idx])) invalid_text();
      code = (code << 6) | (p[idx] & 0x3F);
    }
    // Catches characters written in more bytes than they need: E0 80 AF decodes to 0x2F, below the
    // 0x800 where three-byte sequences begin.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || !is_xml_char(code)) damaged("not well-formed (invalid character)");
    p += length;
  }
}

// Appends character data with references decoded and line ends normalised,
// as XML defines them; an undefined entity or a reference to a character XML
// forbids is damage. In an attribute value, tabs and line ends become spaces.
void append_decoded(std::string& out, std::string_view raw, bool attribute) {
  std::size_t pos = 0;
  while (pos < raw.size()) {
    std::size_t stop = pos;
    while (stop < raw.size() && raw[stop] != '&' && raw[stop] != '\r' && !(attribute && (raw[stop] == '\t' || raw[stop] == '\n'))) {
      ++stop;
    }
    out.append(raw.substr(pos, stop - pos));
    if (stop == raw.size()) return;
    const char c = raw[stop];
    if (c != '&') {
      // "\r\n" and a lone "\r" are one line end.
      pos = stop + 1;
      if (c == '\r' && pos < raw.size() && raw[pos] == '\n') ++pos;
      // Outside attributes the loop above passes over tabs and '\n', so the '\n' added here
      // replaces a '\r'. In an attribute "a\r\nb" becomes "a b", with one space.
      out += attribute ? ' ' : '\n';
      continue;
    }
    const auto semicolon = raw.find(';', stop + 1);
    if (semicolon == std::string_view::npos) damaged("not well-formed (a '&' without ';')");
    const std::string_view name = raw.substr(stop + 1, semicolon - stop - 1);
    // Scanning goes on behind the semicolon and the output isn't read again, so "&amp;lt;" gives
    // the text "&lt;" and not "<".
    pos = semicolon + 1;
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      // "&#x41;" and "&#65;" both give 'A'. Only a lower-case x means hexadecimal; "&#X41;" is
      // tried as decimal and fails.
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t value = 0;
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
      // All the digits must be consumed, so "&#12a;" fails, as does a number too large for 32
      // bits. The test for empty digits covers "&#x;".
      if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
          !is_xml_char(value)) {
        damaged("reference to invalid character number");
      }
      common::append_utf8(out, static_cast<char32_t>(value));
    } else {
      damaged("undefined entity '&" + std::string(name.substr(0, 16)) + ";'");
    }
  }
}

// Both views point into the piece being fed, so an Attribute must not be used after that feed
// returns.
struct Attribute {
  std::string_view name;  // as written, with its prefix
  std::string_view raw;   // undecoded
};

enum class DataType : std::uint8_t { String, Number, Boolean, DateTime, Error };

// Turns a count from 1 in the file into one from 0: "3" gives 2. Values from 1 to limit pass;
// zero, empty text, a sign, a space or trailing characters throw.
std::uint32_t positive_index(std::string_view digits, std::uint32_t limit, std::string_view what) {
  std::uint32_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value == 0 || value > limit) {
    throw SheetReadError("SpreadsheetML: bad " + std::string(what) + " '" + std::string(digits.substr(0, 16)) + "'");
  }
  return value - 1;
}

}  // namespace

struct SpreadsheetMlScanner::State {
  explicit State(bool only_names) : names_only(only_names) {}

  void feed(std::string_view piece) {
    pos = piece.data();
    end = piece.data() + piece.size();
    if (at_start) {
      at_start = false;
      // A byte order mark counts only at the very start. document_start is set behind it, so an
      // XML declaration that follows the mark still counts as being first.
      if (piece.starts_with("\xEF\xBB\xBF")) pos += 3;
      document_start = pos;
    } else {
      // With no start to match in later pieces, an XML declaration found in one is refused by
      // read_markup.
      document_start = nullptr;
    }
    // The whole piece is checked before any of its markup is read, so a bad byte throws before the
    // piece adds a cell.
    check_characters(std::string_view(pos, static_cast<std::size_t>(end - pos)));
    while (pos < end) {
      const char* text_start = pos;
      const void* lt = std::memchr(pos, '<', static_cast<std::size_t>(end - pos));
      pos = lt == nullptr ? end : static_cast<const char*>(lt);
      if (pos > text_start) on_text(std::string_view(text_start, static_cast<std::size_t>(pos - text_start)));
      if (pos < end) read_markup();
    }
  }

  void finish() const {
    // Empty or blank input has no unclosed element, so the depth test alone would let it pass.
    if (!root_seen) damaged("no element found");
    if (depth > 0) damaged("the document is cut short (unclosed element '" + open[depth - 1] + "')");
  }

  bool starts_with(std::string_view prefix) const {
    return static_cast<std::size_t>(end - pos) >= prefix.size() && std::memcmp(pos, prefix.data(), prefix.size()) == 0;
  }

  // Moves past `terminator`; returns what lay before it.
  std::string_view take_until(std::string_view terminator, std::string_view what) {
    const std::string_view rest(pos, static_cast<std::size_t>(end - pos));
    const auto found = rest.find(terminator);
    // The terminator must be in the same piece, so a comment or CDATA section split between two
    // feeds throws as unclosed.
    if (found == std::string_view::npos) damaged("unclosed " + std::string(what));
    pos += found + terminator.size();
    return rest.substr(0, found);
  }

  // At '<'.
  void read_markup() {
    const char* tag_start = pos;
    // The longer openings must be tested before the bare "<!", which they also match and which is
    // refused outright.
    if (starts_with("<!--")) {
      pos += 4;
      take_until("-->", "comment");
    } else if (starts_with("<![CDATA[")) {
      pos += 9;
      const std::string_view data = take_until("]]>", "CDATA section");
      if (depth == 0) damaged("not well-formed (CDATA outside the document element)");
      // In CDATA an '&' is plain text, so nothing is decoded.
      if (in_data) add_text(data, false);
    } else if (starts_with("<!DOCTYPE")) {
      damaged("document type declarations are refused");
    } else if (starts_with("<!")) {
      damaged("not well-formed (markup declaration)");
    } else if (starts_with("<?")) {
      pos += 2;
      const std::string_view instruction = take_until("?>", "processing instruction");
      std::size_t length = 0;
      while (length < instruction.size() && !is_space(instruction[length])) ++length;
      const std::string_view target = instruction.substr(0, length);
      // OR with 0x20 folds ASCII case, so "XML" is caught like "xml". A target such as
      // "xml-stylesheet" has another length and passes.
      if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l' &&
          tag_start != document_start) {
        damaged("XML declaration not at start of the document");
      }
    } else if (starts_with("</")) {
      pos += 2;
      const std::string_view name = read_name();
      while (pos < end && is_space(*pos)) ++pos;
      if (pos >= end || *pos != '>') damaged("not well-formed (end tag)");
      ++pos;
      // Names are compared as written, prefix included, so "</Row>" doesn't close "<ss:Row>".
      // Testing depth first keeps open[depth - 1] in range.
      if (depth == 0 || open[depth - 1] != name) damaged("mismatched tag '" + std::string(name.substr(0, 32)) + "'");
      --depth;
      on_end(local_name(name));
    } else {
      ++pos;
      const std::string_view name = read_name();
      const bool self_closing = read_attributes();
      // Once the root has closed, depth is back at 0 with root_seen set, so the second element of
      // "<a/><b/>" is refused.
      if (depth == 0 && root_seen) damaged("junk after the document element");
      root_seen = true;
      if (!self_closing) {
        // open grows only when nesting goes deeper than before; slots of closed elements keep
        // their strings for assign to reuse.
        if (depth == open.size()) open.emplace_back();
        open[depth++].assign(name);
      }
      const std::string_view local = local_name(name);
      on_start(local);
      // A self-closing element needs its end as well: <Cell/> must still move the column on, and
      // <Data/> must clear in_data.
      if (self_closing) on_end(local);
    }
  }

  std::string_view read_name() {
    const char* start = pos;
    if (pos >= end || !starts_name(*pos)) damaged("not well-formed (bad name)");
    while (pos < end && kNameBytes[static_cast<unsigned char>(*pos)]) ++pos;
    return std::string_view(start, static_cast<std::size_t>(pos - start));
  }

  // Reads the attributes into `attributes`; true for a self-closing tag.
  bool read_attributes() {
    attributes.clear();
    while (true) {
      const char* before_space = pos;
      while (pos < end && is_space(*pos)) ++pos;
      if (pos >= end) damaged("not well-formed (unclosed tag)");
      if (*pos == '>') {
        ++pos;
        return false;
      }
      if (*pos == '/') {
        if (pos + 1 >= end || pos[1] != '>') damaged("not well-formed (bad tag end)");
        pos += 2;
        return true;
      }
      // Comes after the tests for the tag's end, so "<a>" and "<a/>" need no space, while
      // a="1"b="2" is refused.
      if (pos == before_space) damaged("not well-formed (no space before an attribute)");
      const std::string_view name = read_name();
      while (pos < end && is_space(*pos)) ++pos;
      if (pos >= end || *pos != '=') damaged("not well-formed (attribute without value)");
      ++pos;
      while (pos < end && is_space(*pos)) ++pos;
      if (pos >= end || (*pos != '"' && *pos != '\'')) damaged("not well-formed (unquoted attribute)");
      const char quote = *pos++;
      const void* close = std::memchr(pos, quote, static_cast<std::size_t>(end - pos));
      if (close == nullptr) damaged("not well-formed (unclosed attribute)");
      const std::string_view raw(pos, static_cast<std::size_t>(static_cast<const char*>(close) - pos));
      pos = static_cast<const char*>(close) + 1;
      if (raw.find('<') != std::string_view::npos) damaged("not well-formed ('<' in an attribute value)");
      // Compares names with their prefixes, so "ss:Index" and "Index" may stand in one tag;
      // attribute then takes the first of them.
      for (const Attribute& other : attributes) {
        if (other.name == name) damaged("duplicate attribute '" + std::string(name.substr(0, 32)) + "'");
      }
      if (raw.find('&') != std::string_view::npos) {
        // Only the check matters here; the text is dropped, and attribute decodes it again if the
        // value is asked for.
        scratch.clear();
        append_decoded(scratch, raw, true);  // an undefined entity is damage even where unused
      }
      attributes.push_back({name, raw});
    }
  }

  // The decoded value of the attribute whose local name is `name`, or empty.
  // Valid until the next call.
  std::string_view attribute(std::string_view name) {
    for (const Attribute& candidate : attributes) {
      if (local_name(candidate.name) != name) continue;
      const std::string_view raw = candidate.raw;
      if (raw.find_first_of("&\t\n\r") == std::string_view::npos) return raw;
      // The result lives in scratch, which the next decoding overwrites, so on_start uses or
      // copies a value before it asks for another.
      scratch.clear();
      append_decoded(scratch, raw, true);
      return scratch;
    }
    // Callers can't tell a missing attribute from an empty one, and treat both as not given.
    return {};
  }

  void on_text(std::string_view raw) {
    if (depth == 0) {
      for (const char c : raw) {
        // The raw bytes are tested, so even a reference to a space, "&#32;", is refused outside
        // the root.
        if (!is_space(c)) damaged("not well-formed (text outside the document element)");
      }
      return;
    }
    if (in_data) {
      add_text(raw, true);
    } else if (std::memchr(raw.data(), '&', raw.size()) != nullptr) {
      scratch.clear();
      append_decoded(scratch, raw, false);  // checked, though not kept
    }
  }

  void add_text(std::string_view raw, bool decode) {
    if (names_only) {
      scratch.clear();
      if (decode) {
        append_decoded(scratch, raw, false);
      } else {
        scratch.assign(raw);
      }
      // The flag is only ever set, so a blank Data after one with text leaves it true. in_data is
      // set only inside a worksheet, so back() exists.
      if (!common::trim_white_space(scratch).empty()) holds_data.back() = true;
      return;
    }
    if (!decode) {
      // CDATA: only line ends are normalised.
      for (std::size_t idx = 0; idx < raw.size(); ++idx) {
        if (raw[idx] != '\r') {
          value += raw[idx];
        } else if (idx + 1 >= raw.size() || raw[idx + 1] != '\n') {
          // A '\r' in front of '\n' is dropped and the '\n' follows on the next turn, so "a\r\nb"
          // and "a\rb" both become "a\nb".
          value += '\n';
        }
      }
    } else if (std::memchr(raw.data(), '&', raw.size()) == nullptr && std::memchr(raw.data(), '\r', raw.size()) == nullptr) {
      value.append(raw);
    } else {
      append_decoded(value, raw, false);
    }
  }

  void on_start(std::string_view name) {
    if (name == "Worksheet") {
      if (names.size() >= kMaxSheets) {
        throw WorkbookOpenError("more than " + std::to_string(kMaxSheets) + " sheets", FailureCause::TooManySheets);
      }
      std::string sheet_name(attribute("Name"));
      // A worksheet without a Name gets the empty string, so a second one without a name counts as
      // a repeat.
      if (std::find(names.begin(), names.end(), sheet_name) != names.end()) {
        throw WorkbookOpenError("two sheets named '" + sheet_name + "'", FailureCause::RepeatedSheetName);
      }
      names.push_back(std::move(sheet_name));
      // names, sheets and holds_data grow together, so one index means the same worksheet in each.
      // This holds with names_only too, where the empty entries also tell the code below that a
      // worksheet has begun.
      sheets.emplace_back();
      holds_data.push_back(false);
      row = column = 0;
      any_row = false;
      return;
    }
    // Elements ahead of the first Worksheet, such as styles, belong to no sheet and are passed
    // over.
    if (sheets.empty()) return;
    if (names_only) {
      if (name == "Data") in_data = true;
      return;
    }
    if (name == "Row") {
      const std::string_view index = attribute("Index");
      // Without an Index a row follows the one before it. Rows with no Index, Index 5 and no Index
      // become 0, 4 and 5. any_row keeps the first row at 0 instead of 1.
      row = index.empty() ? (any_row ? row + 1 : 0) : positive_index(index, kMaxRows, "row index");
      if (row >= kMaxRows) damaged("row beyond the sheet");
      any_row = true;
      column = 0;
    } else if (name == "Cell") {
      const std::string_view index = attribute("Index");
      // Without an Index the cell goes where the end of the previous Cell left column.
      if (!index.empty()) column = positive_index(index, kMaxColumns, "column index");
      if (column >= kMaxColumns) damaged("column beyond the sheet");
      const std::string_view merged = attribute("MergeAcross");
      // The + 1 undoes the subtraction in positive_index, as MergeAcross already counts the extra
      // columns: a cell in column 1 with MergeAcross 2 covers 1 to 3, and on_end moves column to
      // 4.
      merge_across = merged.empty() ? 0 : positive_index(merged, kMaxColumns, "merge width") + 1;
    } else if (name == "Data") {
      in_data = true;
      // Cleared here and not between runs of text, so "A" in a <Font> followed by a plain "B" in
      // one Data gives "AB".
      value.clear();
      const std::string_view type = attribute("Type");
      type_known = true;
      if (type == "String") {
        type_of_data = DataType::String;
      } else if (type == "Number") {
        type_of_data = DataType::Number;
      } else if (type == "Boolean") {
        type_of_data = DataType::Boolean;
      } else if (type == "DateTime") {
        type_of_data = DataType::DateTime;
      } else if (type == "Error") {
        type_of_data = DataType::Error;
      } else {
        // type_of_data still holds the type of an earlier cell, so add_cell must look at
        // type_known first.
        type_known = false;
      }
    }
  }

  void on_end(std::string_view name) {
    if (sheets.empty()) return;
    if (names_only) {
      if (name == "Data") in_data = false;
      return;
    }
    if (name == "Data") {
      in_data = false;
      // The cell is stored before the end of Cell moves column past it.
      add_cell();
    } else if (name == "Cell") {
      // Runs for cells without Data too, so blank cells keep later ones in their right columns.
      column += 1 + merge_across;
    }
  }

  void add_cell() {
    const std::string_view trimmed = common::trim_white_space(value);
    // Returns before begin_row, so a row of blank cells isn't begun at all.
    if (trimmed.empty()) return;
    SheetCells& sheet = sheets.back();
    sheet.begin_row(row);
    // A missing or unknown type is read as String. Branches that store a cell return; a Number
    // that doesn't parse, or a DateTime without dashes at offsets 4 and 7, falls through to the
    // plain text cell at the end.
    const DataType type = type_known ? type_of_data : DataType::String;
    if (type == DataType::Number) {
      double number = 0;
      const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
      // The whole text must be a number: "1,234" stops at the comma and is kept as text, not cut
      // to 1.
      if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) {
        sheet.cells.push_back(Cell::number(column, CellKind::Number, number));
        return;
      }
    } else if (type == DataType::Boolean) {
      sheet.cells.push_back(Cell::boolean(column, trimmed == "1" || trimmed == "true"));
      return;
    } else if (type == DataType::DateTime && trimmed.size() >= 10 && trimmed[4] == '-' && trimmed[7] == '-') {
      // Dates show as the date alone, as date-formatted cells of a workbook do.
      sheet.cells.push_back(Cell::text(column, CellKind::Text, sheet.add_text(std::string(trimmed.substr(0, 10)))));
      return;
    } else if (type == DataType::Error) {
      sheet.cells.push_back(Cell::text(column, CellKind::Error, sheet.add_text(std::string(trimmed))));
      return;
    }
    // Strings, and numbers a double cannot hold, keep their text.
    sheet.cells.push_back(Cell::text(column, CellKind::Text, sheet.add_text(std::string(trimmed))));
  }

  const bool names_only;
  const char* pos = nullptr;
  const char* end = nullptr;
  const char* document_start = nullptr;  // in the first piece only
  bool at_start = true;
  bool root_seen = false;
  std::vector<std::string> open;  // names of the open elements, reused
  // Count of open elements: the innermost is open[depth - 1], and slots from depth upwards are
  // leftovers.
  std::size_t depth = 0;
  std::vector<Attribute> attributes;
  // Shared by the attribute, text and names-only code, so its content lasts only until the next of
  // them runs.
  std::string scratch;

  std::vector<std::string> names;
  std::vector<SheetCells> sheets;
  std::vector<bool> holds_data;
  // Row and column count from 0 and start afresh with each Worksheet.
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::uint32_t merge_across = 0;
  bool any_row = false;
  bool in_data = false;
  bool type_known = false;
  DataType type_of_data = DataType::String;
  std::string value;
};

SpreadsheetMlScanner::SpreadsheetMlScanner(bool names_only) : state_(std::make_unique<State>(names_only)) {}

// Defined here, where State is complete, because the unique_ptr has to delete it.
SpreadsheetMlScanner::~SpreadsheetMlScanner() = default;

void SpreadsheetMlScanner::feed(std::string_view piece) { state_->feed(piece); }

void SpreadsheetMlScanner::finish() { state_->finish(); }

// This and the two accessors below return references into State, so a caller can move the results
// out, but must not use the references after the scanner is gone.
std::vector<std::string>& SpreadsheetMlScanner::names() { return state_->names; }

std::vector<SheetCells>& SpreadsheetMlScanner::sheets() { return state_->sheets; }

std::vector<bool>& SpreadsheetMlScanner::holds_data() { return state_->holds_data; }

}  // namespace tabrivo::intake::text
