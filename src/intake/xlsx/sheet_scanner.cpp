/*
 * Scans worksheet XML by moving a pointer from one '<' to the next and appends each cell that
 * holds a value to a SheetCells. The Scanner class does the work and SheetScanner only forwards to
 * it. Row and column positions live in members, so scanning resumes with the next piece, but a tag
 * must never be split between pieces. row_start_cut() finds such a place to split, ignoring row
 * tags inside comments, CDATA and processing instructions. Callers feed pieces in document order
 * and call finish() once at the end.
 */
#include "intake/xlsx/sheet_scanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <cstring>
#include <optional>

#include "common/text.h"
#include "intake/workbook.h"
#include "intake/xlsx/xml_text.h"

namespace tabrivo::intake::xlsx {
namespace {

// Does not return, so the code after a failed check may rely on the condition it tested.
[[noreturn]] void corrupt(const std::string& what) { throw SheetReadError("sheet XML: " + what); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The error code as the grid names it.
std::string error_code(std::string_view code) {
  code = trim_ascii(code);
  if (code == "#GETTING_DATA") return "#DATA!";
  return std::string(code);
}

// Raw attribute values as views into the piece being scanned; they must not be kept beyond the
// feed() call that read them.
struct Attributes {
  std::string_view r;
  std::string_view s;
  std::string_view t;
};

// Works through three phases: before sheetData, inside it, and after it. Nothing kept from one
// piece to the next refers to the text of the earlier piece.
class Scanner {
 public:
  // The strings are counted in the initializer list, before the pointer is moved into the sheet. A
  // null pointer counts as no strings, so a shared string cell is then refused. `style_kinds` is
  // held by reference and must outlive the scanner.
  Scanner(SharedStrings shared_strings, const std::vector<CellKind>& style_kinds, std::size_t expected_cells)
      : shared_count_(shared_strings ? shared_strings->size() : 0), style_kinds_(style_kinds) {
    sheet_.shared = std::move(shared_strings);
    sheet_.cells.reserve(expected_cells);
  }

  // Scans a piece of the document that ends where a row starts (or at the
  // end of the document), so no tag is ever cut.
  void feed(std::string_view piece) {
    pos_ = piece.data();
    end_ = piece.data() + piece.size();
    // Both tests run on the same piece, so rows that follow the sheetData tag in one piece are
    // scanned at once. After Done, further pieces are ignored.
    if (phase_ == Phase::Prologue && find_sheet_data()) phase_ = Phase::Data;
    if (phase_ == Phase::Data && scan_sheet_data()) phase_ = Phase::Done;
  }

  bool done() const noexcept { return phase_ == Phase::Done; }
  const SheetCells& cells() const noexcept { return sheet_; }

  SheetCells finish() {
    // Only an open sheetData is an error; a document without the element gives a sheet without
    // cells.
    if (phase_ == Phase::Data) corrupt("sheetData is not closed");
    // Moves the cells out, so neither this nor cells() is of use afterwards.
    return std::move(sheet_);
  }

 private:
  // Moves to the next '<'; false at the end of input.
  bool next_tag() {
    const void* found = std::memchr(pos_, '<', static_cast<std::size_t>(end_ - pos_));
    if (found == nullptr) {
      pos_ = end_;
      return false;
    }
    pos_ = static_cast<const char*>(found);
    return true;
  }

  bool starts_with(std::string_view prefix) const {
    return static_cast<std::size_t>(end_ - pos_) >= prefix.size() &&
           std::memcmp(pos_, prefix.data(), prefix.size()) == 0;
  }

  void skip_past(std::string_view terminator) {
    const std::string_view rest(pos_, static_cast<std::size_t>(end_ - pos_));
    const auto found = rest.find(terminator);
    if (found == std::string_view::npos) corrupt("unterminated markup");
    pos_ += found + terminator.size();
  }

  // At '<': skips comments, processing instructions and CDATA; refuses a
  // DOCTYPE. True when pos_ now sits on an element tag.
  bool skip_markup() {
    if (starts_with("<!--")) {
      skip_past("-->");
      return false;
    }
    if (starts_with("<?")) {
      skip_past("?>");
      return false;
    }
    if (starts_with("<![CDATA[")) {
      skip_past("]]>");
      return false;
    }
    // Comments and CDATA sections also begin with "<!", so this test has to come after theirs.
    if (starts_with("<!")) corrupt("document type declarations are refused");
    return true;
  }

  // At '<' of a tag: reads its local name and moves past it.
  std::string_view read_name(bool& closing) {
    ++pos_;
    closing = pos_ < end_ && *pos_ == '/';
    if (closing) ++pos_;
    const char* start = pos_;
    while (pos_ < end_ && !is_space(*pos_) && *pos_ != '>' && *pos_ != '/') ++pos_;
    return local_name(std::string_view(start, static_cast<std::size_t>(pos_ - start)));
  }

  // Reads attributes up to the end of the tag; true for a self-closing tag.
  bool read_attributes(Attributes* out) {
    while (true) {
      while (pos_ < end_ && is_space(*pos_)) ++pos_;
      if (pos_ >= end_) corrupt("unterminated tag");
      if (*pos_ == '>') {
        ++pos_;
        return false;
      }
      if (*pos_ == '/') {
        if (pos_ + 1 >= end_ || pos_[1] != '>') corrupt("bad tag end");
        pos_ += 2;
        return true;
      }
      const char* name_start = pos_;
      while (pos_ < end_ && *pos_ != '=' && !is_space(*pos_) && *pos_ != '>') ++pos_;
      const std::string_view name(name_start, static_cast<std::size_t>(pos_ - name_start));
      while (pos_ < end_ && is_space(*pos_)) ++pos_;
      if (pos_ >= end_ || *pos_ != '=') corrupt("attribute without value");
      ++pos_;
      while (pos_ < end_ && is_space(*pos_)) ++pos_;
      if (pos_ >= end_ || (*pos_ != '"' && *pos_ != '\'')) corrupt("unquoted attribute");
      const char quote = *pos_++;
      const void* close = std::memchr(pos_, quote, static_cast<std::size_t>(end_ - pos_));
      if (close == nullptr) corrupt("unterminated attribute");
      const std::string_view value(pos_, static_cast<std::size_t>(static_cast<const char*>(close) - pos_));
      pos_ = static_cast<const char*>(close) + 1;
      // Names are compared whole, prefix included, so something like "x:r" is not taken for "r".
      if (out != nullptr && name.size() == 1) {
        if (name[0] == 'r') out->r = value;
        if (name[0] == 's') out->s = value;
        if (name[0] == 't') out->t = value;
      }
    }
  }

  bool find_sheet_data() {
    while (next_tag()) {
      if (!skip_markup()) continue;
      bool closing = false;
      const std::string_view name = read_name(closing);
      const bool self_closing = read_attributes(nullptr);
      if (!closing && name == "sheetData") {
        // An empty <sheetData/> has no closing tag to wait for, so the phase goes straight to Done
        // and the false result keeps feed() from entering Data.
        if (self_closing) phase_ = Phase::Done;
        return !self_closing;
      }
    }
    return false;
  }

  static std::uint32_t parse_row_number(std::string_view digits) {
    std::uint32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A well-formed number past the limit gets its own failure cause, so it must be tested before
    // the general check. "12" gives 11, while "0" and "12x" are corrupt.
    if (result.ec == std::errc() && result.ptr == digits.data() + digits.size() && value > kMaxRows) {
      throw SheetReadError("sheet XML: row number " + std::string(digits.substr(0, 16)) + " past the last row",
                           FailureCause::TooManyRows);
    }
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value == 0) {
      corrupt("bad row number '" + std::string(digits.substr(0, 16)) + "'");
    }
    return value - 1;
  }

  // "AB12" to zero-based column and row.
  static void parse_reference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t pos = 0;
    std::uint32_t letters = 0;
    // "AB12" gives 1, then 1 * 26 + 2 = 28, so column 27, and "12" gives row 11. Four letters
    // reach at most 475254, which cannot overflow; a fifth is left to the row number and fails
    // there.
    while (pos < ref.size() && pos < 4) {
      const char c = ref[pos];
      if (c >= 'A' && c <= 'Z') {
        letters = letters * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
      } else if (c >= 'a' && c <= 'z') {
        letters = letters * 26 + static_cast<std::uint32_t>(c - 'a' + 1);
      } else {
        break;
      }
      ++pos;
    }
    if (letters == 0 || letters > kMaxColumns) corrupt("bad cell reference '" + std::string(ref.substr(0, 16)) + "'");
    column = letters - 1;
    row = parse_row_number(ref.substr(pos));
  }

  // True at </sheetData>; false when the piece ends first.
  bool scan_sheet_data() {
    // These refer to members, so a row without r at the start of a piece still follows the last
    // row of the piece before.
    std::uint32_t& row = row_;
    std::uint32_t& next_column = next_column_;
    bool& any_row = any_row_;
    while (next_tag()) {
      if (!skip_markup()) continue;
      bool closing = false;
      const std::string_view name = read_name(closing);
      if (closing) {
        read_attributes(nullptr);
        if (name == "sheetData") return true;
        continue;
      }
      Attributes attributes;
      const bool self_closing = read_attributes(&attributes);
      if (name == "row") {
        // After r="5" the row is 4, and a next row without r becomes 5. The very first row without
        // r is 0.
        row = attributes.r.empty() ? (any_row ? row + 1 : 0) : parse_row_number(attributes.r);
        // Explicit numbers are already bounded by parse_row_number(); this catches a counted row
        // that runs past the end.
        if (row >= kMaxRows) corrupt("row beyond the sheet");
        any_row = true;
        next_column = 0;
      } else if (name == "c") {
        std::uint32_t column = next_column;
        // A reference may name a different row than the enclosing element. That row then applies
        // to this cell alone and `row_` stays as it is.
        std::uint32_t cell_row = row;
        if (!attributes.r.empty()) {
          parse_reference(attributes.r, column, cell_row);
        } else if (column >= kMaxColumns) {
          corrupt("column beyond the sheet");
        }
        // Cells without a value move the position too: after an empty "C5", a cell without r lands
        // in column 3, which is D.
        next_column = column + 1;
        if (!self_closing) read_cell(attributes, column, cell_row);
      }
    }
    return false;
  }

  // Appends character data up to the next tag, decoding references and CDATA.
  void read_text(std::string& out) {
    while (true) {
      const char* start = pos_;
      if (!next_tag()) corrupt("unterminated text");
      const std::string_view raw(start, static_cast<std::size_t>(pos_ - start));
      if (raw.find('&') == std::string_view::npos) {
        out.append(raw);
      } else {
        append_xml_text(out, raw);
      }
      if (!starts_with("<![CDATA[")) return;
      // Skips the 9 characters of the opener, and the 3 of "]]>" are taken off below. The content
      // is appended as it stands, so "a&b" in CDATA stays "a&b".
      const char* data = pos_ + 9;
      skip_past("]]>");
      out.append(data, static_cast<std::size_t>(pos_ - 3 - data));
    }
  }

  // Called after the opening tag has been read, hence the depth of 1. Only tags of the same name
  // count, so a nested pair takes the depth through 2, 1 and 0, and the contents of other elements
  // are passed over.
  void skip_element(std::string_view name) {
    int depth = 1;
    while (depth > 0) {
      if (!next_tag()) corrupt("unterminated element");
      if (!skip_markup()) continue;
      bool closing = false;
      const std::string_view inner = read_name(closing);
      const bool self_closing = read_attributes(nullptr);
      if (inner != name) continue;
      if (closing) {
        --depth;
      } else if (!self_closing) {
        ++depth;
      }
    }
  }

  // <is>: joins the <t> texts of the runs, skipping phonetic runs.
  void read_inline_string(std::string& out) {
    while (true) {
      if (!next_tag()) corrupt("unterminated inline string");
      if (!skip_markup()) continue;
      bool closing = false;
      const std::string_view name = read_name(closing);
      const bool self_closing = read_attributes(nullptr);
      if (closing) {
        if (name == "is") return;
        continue;
      }
      if (self_closing) continue;
      if (name == "t") {
        read_text(out);
      } else if (name == "rPh") {
        // A phonetic run has its own <t>, which would be joined to the text if the run were not
        // skipped whole.
        skip_element("rPh");
      }
    }
  }

  void read_cell(const Attributes& attributes, std::uint32_t column, std::uint32_t row) {
    // One buffer serves all cells to save allocations. It may hold the last cell's text or have
    // been moved from by own_text(), so it is cleared first.
    value_.clear();
    bool has_value = false;
    bool inline_string = false;
    while (true) {
      if (!next_tag()) corrupt("unterminated cell");
      if (!skip_markup()) continue;
      bool closing = false;
      const std::string_view name = read_name(closing);
      const bool self_closing = read_attributes(nullptr);
      if (closing) {
        if (name == "c") break;
        continue;
      }
      if (self_closing) continue;
      if (name == "v") {
        read_text(value_);
        // Set only for an element with an opening tag of its own: <v/> counts as no value, while
        // <v></v> goes to add_cell() as an empty one.
        has_value = true;
      } else if (name == "is") {
        read_inline_string(value_);
        has_value = inline_string = true;
      } else if (name == "f" || name == "extLst") {
        // Skipped as a whole, so a <v> nested in an extension is not taken for the value of this
        // cell.
        skip_element(name);
      }
    }
    if (has_value) add_cell(attributes, column, row, inline_string);
  }

  // Turns the collected value into a cell by its type. The row is begun only at the end, so a cell
  // dropped by an early return leaves no trace in the sheet.
  void add_cell(const Attributes& attributes, std::uint32_t column, std::uint32_t row, bool inline_string) {
    const std::string_view type = attributes.t;
    std::optional<Cell> cell;
    if (inline_string || type == "inlineStr" || type == "str") {
      cell = Cell::text(column, CellKind::Text, own_text(value_));
    } else if (type.empty() || type == "n") {
      const std::string_view digits = trim_ascii(value_);
      double number = 0;
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // A blank value means no cell. This comes before the error check, which would otherwise
      // report it as corrupt.
      if (digits.empty()) return;
      // The whole text must be used up, so "12abc" is corrupt. Out of range is let through here
      // because the next branch keeps such a number as text.
      if (result.ptr != digits.data() + digits.size() ||
          (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
        corrupt("bad number '" + std::string(digits.substr(0, 32)) + "'");
      }
      if (result.ec == std::errc::result_out_of_range || !std::isfinite(number)) {
        // 1e99999 or nan: a number no double holds keeps its text rather than
        // becoming null or failing the sheet.
        cell = Cell::text(column, CellKind::Text, own_text(value_));
      } else {
        cell = Cell::number(column, style_kind(attributes.s), number);
      }
    } else if (type == "s") {
      const std::string_view digits = trim_ascii(value_);
      std::size_t index = 0;
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (digits.empty()) return;
      // The index is checked here because the cell stores it unchanged as its text; index 3 in a
      // table of 3 strings is refused.
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || index >= shared_count_) {
        corrupt("shared string index '" + std::string(digits.substr(0, 32)) + "' out of range");
      }
      cell = Cell::text(column, CellKind::Text, static_cast<std::uint32_t>(index));
    } else if (type == "b") {
      const std::string_view flag = trim_ascii(value_);
      // Anything but "1" or "true" reads as false, a blank value included.
      cell = Cell::boolean(column, flag == "1" || flag == "true");
    } else if (type == "e") {
      cell = Cell::text(column, CellKind::Error, sheet_.add_text(error_code(value_)));
    } else if (type == "d") {
      cell = Cell::text(column, CellKind::IsoText, own_text(value_));
    } else {
      corrupt("unknown cell type '" + std::string(type.substr(0, 16)) + "'");
    }
    sheet_.begin_row(row);
    sheet_.cells.push_back(*cell);
  }

  // Uses up its argument. Escapes are decoded before trimming, so a line break written as _x000A_
  // at either end is trimmed like a literal one.
  std::uint32_t own_text(std::string& text) {
    return sheet_.add_text(std::string(common::trim_white_space(decode_escaped_characters(std::move(text)))));
  }

  // An s that is missing, unreadable or past the last style makes the cell a plain number; a style
  // never fails the sheet.
  CellKind style_kind(std::string_view s) const {
    if (s.empty()) return CellKind::Number;
    std::size_t index = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), index);
    if (result.ec != std::errc() || index >= style_kinds_.size()) return CellKind::Number;
    return style_kinds_[index];
  }

  enum class Phase { Prologue, Data, Done };

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  Phase phase_ = Phase::Prologue;
  std::uint32_t row_ = 0;
  std::uint32_t next_column_ = 0;
  bool any_row_ = false;
  std::size_t shared_count_;
  const std::vector<CellKind>& style_kinds_;
  SheetCells sheet_;
  std::string value_;
};

}  // namespace

namespace {

// The comments, CDATA sections and processing instructions of a text, in
// order: "<row" inside one is character data, not a row. Found in one
// forward pass, so a text with many rows inside a comment costs no more
// than one without.
class MarkupSpans {
 public:
  // True when `mark` follows a '<' somewhere in `text`.
  static bool holds_markup_start(std::string_view text, char mark) noexcept {
    const char* pos = text.data();
    const char* const end = text.data() + text.size();
    while (pos < end) {
      const void* found = std::memchr(pos, mark, static_cast<std::size_t>(end - pos));
      if (found == nullptr) return false;
      const char* at = static_cast<const char*>(found);
      // The first test keeps at[-1] inside the text. In "a!<!--" the '!' at 1 follows a letter and
      // is passed over, and the one at 3 counts.
      if (at > text.data() && at[-1] == '<') return true;
      pos = at + 1;
    }
    return false;
  }

  explicit MarkupSpans(std::string_view text) {
    // Sheets rarely hold any such markup, nor '!' or '?' at all: memchr
    // rules it out at memory speed (memmem for "<!" took a tenth of a read).
    if (!holds_markup_start(text, '!') && !holds_markup_start(text, '?')) return;
    struct Markup {
      std::string_view open;
      std::string_view close;
    };
    constexpr Markup kMarkups[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
      const Markup* markup = nullptr;
      for (const auto& candidate : kMarkups) {
        // None of the three openers is the start of another, so at most one can match.
        if (text.substr(pos).starts_with(candidate.open)) markup = &candidate;
      }
      if (markup == nullptr) {
        ++pos;
        continue;
      }
      const auto close = text.find(markup->close, pos + markup->open.size());
      if (close == std::string_view::npos) {
        // An unclosed section covers the rest of the text, so no row start after it is accepted
        // until its end has been read.
        spans_.push_back({pos, std::string_view::npos});
        return;
      }
      spans_.push_back({pos, close + markup->close.size()});
      // Going on after the end keeps openers inside a section from counting: "<!-- <? -->" is one
      // span from 0 to 11.
      pos = close + markup->close.size();
    }
  }

  bool contains(std::size_t pos) const noexcept {
    // The spans do not overlap: only the last one opened before `pos` can hold it.
    auto after = std::upper_bound(spans_.begin(), spans_.end(), pos,
                                  [](std::size_t at, const Span& span) { return at < span.open; });
    if (after == spans_.begin()) return false;
    --after;
    // The end is exclusive: with a span from 0 to 11, a row tag at 11 lies outside and is a valid
    // cut.
    return after->open < pos && pos < after->end;
  }

 private:
  struct Span {
    std::size_t open;
    std::size_t end;  // npos when still open at the end of the text
  };
  std::vector<Span> spans_;
};

}  // namespace

// Walks backwards from one '<' to the one before it, so the first row tag that passes the checks
// is the last in the text.
std::size_t row_start_cut(std::string_view text, std::size_t from, std::string_view row) {
  std::optional<MarkupSpans> markup;  // found once a row start is seen
  std::size_t pos = text.size();
  while (pos > from) {
    // pos is greater than `from` and so at least 1, which keeps pos - 1 from wrapping around.
    const auto lt = text.rfind('<', pos - 1);
    if (lt == std::string_view::npos || lt < from) return std::string_view::npos;
    // The tag name, possibly prefixed, must have the local name `row`.
    std::size_t end = lt + 1;
    while (end < text.size() && text[end] != ' ' && text[end] != '>' && text[end] != '/' && text[end] != '\t' &&
           text[end] != '\n' && text[end] != '\r') {
      ++end;
    }
    // The name must be followed by a delimiter: "<row" at the very end might still become
    // "<rowBreaks". A closing tag stops at its '/' with an empty name and never matches.
    if (end < text.size() && local_name(text.substr(lt + 1, end - lt - 1)) == row) {
      // Built from the whole text rather than from `from` on, since a comment opened earlier can
      // still cover this '<'.
      if (!markup) markup.emplace(text);
      if (!markup->contains(lt)) return lt;
    }
    pos = lt;
  }
  return std::string_view::npos;
}

struct SheetScanner::State {
  Scanner scanner;
};

SheetScanner::SheetScanner(SharedStrings shared_strings, const std::vector<CellKind>& style_kinds,
                           std::size_t expected_cells)
    : state_(std::make_unique<State>(State{Scanner(std::move(shared_strings), style_kinds, expected_cells)})) {}

// Defined here because unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
SheetScanner::~SheetScanner() = default;

void SheetScanner::feed(std::string_view piece) { state_->scanner.feed(piece); }

bool SheetScanner::done() const noexcept { return state_->scanner.done(); }

const SheetCells& SheetScanner::cells() const noexcept { return state_->scanner.cells(); }

SheetCells SheetScanner::finish() { return state_->scanner.finish(); }

SheetCells scan_sheet(std::string_view xml, const std::vector<std::string>& shared_strings,
                      const std::vector<CellKind>& style_kinds) {
  // The strings are copied, since the returned cells share ownership of their table. The size
  // guess is one cell per 40 bytes, so 400,000 bytes reserve 10,000 cells.
  SheetScanner scanner(std::make_shared<const std::vector<std::string>>(shared_strings), style_kinds, xml.size() / 40);
  scanner.feed(xml);
  return scanner.finish();
}

}  // namespace tabrivo::intake::xlsx
