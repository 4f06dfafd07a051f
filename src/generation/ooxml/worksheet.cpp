// Cell storage of a Worksheet: rows of column-sorted cells, texts interned per
// sheet, formats derived from the cell's current one when a writer changes a
// number format or a fill.
#include "generation/ooxml/worksheet.h"

#include <algorithm>
#include <stdexcept>

#include "generation/ooxml/cell_ref.h"
#include "generation/ooxml/formula_rows.h"

namespace tabrivo::generation::ooxml {

namespace {

// These values fill the `what` argument of derive_format and become part of its cache key, which
// keeps equal texts apart when one is a number format and the other a fill.
constexpr int kDeriveNumberFormat = 0;
constexpr int kDeriveFill = 1;

// Rows and columns are 1-based, so 0 is refused along with anything past the limits. cell_slot
// relies on this before it subtracts 1 for an index and narrows the column to 16 bits.
void check_address(std::uint32_t row, std::uint32_t column) {
  if (row == 0 || row > kMaxRows || column == 0 || column > kMaxColumns)
    throw std::out_of_range("cell address out of range: row " + std::to_string(row) + ", column " +
                            std::to_string(column));
}

// The search resumes after the inserted text, so a replacement that contains `from` is not matched
// again: replacing "a" by "aa" in "aba" gives "aabaa". `from` must not be empty, which holds for
// rename because it passes a quoted name followed by "!".
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Wraps the name in apostrophes and doubles those inside it, as formulas spell sheet names:
// O'Brien becomes 'O''Brien'.
std::string quoted_sheet(std::string_view name) {
  std::string out = "'";
  for (char ch : name) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

Worksheet::Worksheet(std::string name) : default_font_(kDefaultFontXml) {
  // name_ is still empty here, so rename only checks and stores the name and skips the rewriting
  // of local names.
  rename(std::move(name));
  // Index 0 must exist from the start: new cells without a row or column format, and columns past
  // the end of column_formats_, all refer to it.
  formats_.push_back(CellFormat{0, {}, default_font_, {}, {}, {}, {}});
  root_attributes_ = {{"xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
                      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}};
}

// Written out member by member, so a field added to the class must be added here too or copies
// silently lose it. The pools are copied along with the rows because cells hold indexes into them;
// theme_ is only shared, as its text is const.
Worksheet::Worksheet(const Worksheet& other)
    : name_(other.name_),
      rows_(other.rows_),
      texts_(other.texts_),
      formula_texts_(other.formula_texts_),
      formula_slots_(other.formula_slots_),
      formats_(other.formats_),
      derived_formats_(other.derived_formats_),
      last_derived_(other.last_derived_),
      columns_(other.columns_),
      column_formats_(other.column_formats_),
      root_attributes_(other.root_attributes_),
      elements_(other.elements_),
      comments_(other.comments_),
      local_names_(other.local_names_),
      default_font_(other.default_font_),
      theme_(other.theme_) {}

Worksheet& Worksheet::operator=(const Worksheet& other) {
  // The copy is finished before the move assignment touches this sheet, so running out of memory
  // while copying leaves the old contents in place.
  if (this != &other) *this = Worksheet(other);
  return *this;
}

void Worksheet::rename(std::string new_name) {
  static constexpr std::string_view kForbidden = "[]:*?/\\";
  // Excel counts UTF-16 units; CJK names count one per character.
  std::size_t characters = 0;
  // Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so a three-byte CJK
  // character adds one, not three.
  for (unsigned char ch : new_name) characters += (ch & 0xC0) != 0x80 ? 1 : 0;
  // All checks come before the first change, so a refused name leaves both the sheet and its local
  // names as they were.
  if (new_name.empty() || characters > 31 || new_name.find_first_of(kForbidden) != std::string::npos ||
      new_name.front() == '\'' || new_name.back() == '\'')
    throw std::invalid_argument("invalid sheet name: " + new_name);
  if (!name_.empty()) {
    const std::string old_quoted = quoted_sheet(name_) + "!";
    const std::string new_quoted = quoted_sheet(new_name) + "!";
    for (LocalName& local : local_names_) {
      // Quoted references are replaced wherever they occur: renaming Data to Q1 Data turns
      // 'Data'!$A$1:$B$2 into 'Q1 Data'!$A$1:$B$2.
      local.formula = replace_all(local.formula, old_quoted, new_quoted);
      // An unquoted reference is only possible for a simple name.
      const bool simple = name_.find_first_of(" -+()',;&=<>{}!\"") == std::string::npos;
      // The unquoted form is matched only at the start of the formula, since further in, "Data!"
      // could be the end of a longer name such as MyData!. A formula already rewritten above
      // starts with an apostrophe and does not match again.
      if (simple && local.formula.rfind(name_ + "!", 0) == 0)
        local.formula = new_quoted + local.formula.substr(name_.size() + 1);
    }
  }
  // The old name is overwritten last because the loop above still searches for it.
  name_ = std::move(new_name);
}

// A row's own format wins over the column's. column_formats_ may be shorter than the sheet is
// wide; columns past its end get format 0.
std::uint32_t Worksheet::default_format(const detail::Row& row, std::uint32_t column) const {
  if (row.custom_format) return row.format;
  return column <= column_formats_.size() ? column_formats_[column - 1] : 0;
}

// Returns the cell at an address, creating a blank one in column order if there is none. The
// reference points into a vector, so the next call that adds a cell to this row or grows rows_ may
// invalidate it; the setters therefore use it at once and do not keep it.
detail::Cell& Worksheet::cell_slot(std::uint32_t row, std::uint32_t column) {
  check_address(row, column);
  if (rows_.size() < row) rows_.resize(row);
  detail::Row& target = rows_[row - 1];
  auto& cells = target.cells;
  // Room is taken once, at the row's first cell, and only if reserve_rows has not given the row a
  // capacity already.
  const auto col16 = static_cast<std::uint16_t>(column);
  // Writers go left to right within a row, so appending is the common case.
  if (cells.capacity() == 0) cells.reserve(std::max<std::size_t>(4, column_formats_.size()));
  if (cells.empty() || cells.back().column < col16) {
    detail::Cell fresh{col16, CellKind::Blank, 0, default_format(target, column), {}};
    fresh.index = 0;
    return cells.emplace_back(fresh);
  }
  // Finds the first cell at or after the column. With columns 1, 2 and 5 present, asking for 3
  // stops at 5 and inserts before it, which keeps the ascending order that find and the writer
  // need.
  auto at = std::lower_bound(cells.begin(), cells.end(), col16,
                             [](const detail::Cell& cell, std::uint16_t col) { return cell.column < col; });
  if (at != cells.end() && at->column == col16) return *at;
  detail::Cell fresh{col16, CellKind::Blank, 0, default_format(target, column), {}};
  fresh.index = 0;
  return *cells.insert(at, fresh);
}

// Rebuilds the text from its row-relative form by putting `row` where the row marks stand, so the
// caller must pass the row the cell is in.
std::string Worksheet::formula(std::uint32_t index, std::uint32_t row) const {
  const FormulaSlot& slot = formula_slots_[index];
  const std::string_view stored = formula_texts_[slot.formula];
  if (!slot.relative) return std::string(stored);
  std::string text;
  const std::string digits = std::to_string(row);
  detail::for_each_piece(stored, digits, [&](std::string_view piece) { text += piece; });
  return text;
}

FormulaResult Worksheet::formula_result(std::uint32_t index) const {
  const FormulaSlot& slot = formula_slots_[index];
  switch (slot.result) {
    case FormulaResult::Kind::Number: return FormulaResult::of_number(slot.number);
    // Text and error results are views into formula_texts_, not copies, so they last only as long
    // as the pool is unchanged.
    case FormulaResult::Kind::Text: return FormulaResult::of_text(formula_texts_[slot.text]);
    case FormulaResult::Kind::Error: return FormulaResult::of_error(formula_texts_[slot.text]);
    case FormulaResult::Kind::None: break;
  }
  return {};
}

// Read-only counterpart of cell_slot: it adds neither rows nor cells and gives null where no cell
// was created.
const detail::Cell* Worksheet::find(std::uint32_t row, std::uint32_t column) const {
  if (row == 0 || row > rows_.size()) return nullptr;
  const auto& cells = rows_[row - 1].cells;
  const auto col16 = static_cast<std::uint16_t>(column);
  auto at = std::lower_bound(cells.begin(), cells.end(), col16,
                             [](const detail::Cell& cell, std::uint16_t col) { return cell.column < col; });
  return at != cells.end() && at->column == col16 ? &*at : nullptr;
}

void Worksheet::set_text(std::uint32_t row, std::uint32_t column, std::string_view text) {
  detail::Cell& cell = cell_slot(row, column);
  cell.kind = CellKind::Text;
  // Number and index share storage in the cell, so kind and value have to change together.
  cell.index = texts_.add(text);
}

void Worksheet::set_number(std::uint32_t row, std::uint32_t column, double value) {
  detail::Cell& cell = cell_slot(row, column);
  cell.kind = CellKind::Number;
  cell.number = value;
}

void Worksheet::set_formula(std::uint32_t row, std::uint32_t column, std::string_view formula,
                            const FormulaResult& result) {
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  detail::Cell& cell = cell_slot(row, column);
  FormulaSlot slot;
  // The buffer keeps its capacity between calls, so long runs of formulas do not allocate each
  // time. The text is interned before the buffer is used again.
  thread_local std::string relative;
  slot.relative = detail::to_row_relative(formula, row, relative);
  slot.formula = formula_texts_.add(slot.relative ? std::string_view(relative) : formula);
  slot.result = result.kind;
  if (result.kind == FormulaResult::Kind::Number) {
    slot.number = result.number;
  } else if (result.kind == FormulaResult::Kind::Text || result.kind == FormulaResult::Kind::Error) {
    slot.text = formula_texts_.add(result.text);
  }
  // An existing formula cell overwrites its own slot, so setting it repeatedly does not grow
  // formula_slots_. The test has to come before kind is changed, because for other kinds the index
  // is not a slot number.
  if (cell.kind == CellKind::Formula) {
    formula_slots_[cell.index] = slot;
    return;
  }
  cell.kind = CellKind::Formula;
  cell.index = static_cast<std::uint32_t>(formula_slots_.size());
  formula_slots_.push_back(slot);
}

// Gives the index of a format equal to `base` except for one property. It tries the last request,
// then the map of earlier requests, then a search through formats_, and appends only when nothing
// matches. Existing formats are not edited, since other cells may share them.
std::uint32_t Worksheet::derive_format(std::uint32_t base, int what, std::string_view value) {
  // Writers set the same change on long runs of cells sharing one format.
  if (last_derived_.base == base && last_derived_.what == what && last_derived_.value == value)
    return last_derived_.result;
  // The unit separator keeps the parts apart: base 1 with what 0 and base 10 cannot run together
  // into the same key.
  std::string key = std::to_string(base) + '\x1f' + std::to_string(what) + '\x1f' + std::string(value);
  std::uint32_t result = 0;
  if (const auto found = derived_formats_.find(key); found != derived_formats_.end()) {
    result = found->second;
  } else {
    CellFormat format = formats_[base];
    if (what == kDeriveNumberFormat) {
      format.builtin_number_format = builtin_number_format_id(value);
      // A negative id means the code is not built in, and only then is its text stored. Clearing
      // it otherwise keeps formats with the same id equal for the search below.
      format.number_format = format.builtin_number_format < 0 ? std::string(value) : std::string();
    } else {
      format.fill = std::string(value);
    }
    const auto existing = std::find(formats_.begin(), formats_.end(), format);
    result = static_cast<std::uint32_t>(existing - formats_.begin());
    if (existing == formats_.end()) formats_.push_back(std::move(format));
    derived_formats_.emplace(std::move(key), result);
  }
  last_derived_ = {base, what, std::string(value), result};
  return result;
}

void Worksheet::set_number_format(std::uint32_t row, std::uint32_t column, std::string_view format_code) {
  detail::Cell& cell = cell_slot(row, column);
  const std::uint32_t base = cell.format;
  const std::uint32_t derived = derive_format(base, kDeriveNumberFormat, format_code);
  // derive_format may grow formats_, never rows_, so the reference stays valid.
  cell.format = derived;
}

void Worksheet::reserve_rows(std::uint32_t first, std::uint32_t last, std::uint32_t cells) {
  if (first > last) return;
  check_address(first, 1);
  check_address(last, 1);
  if (rows_.size() < last) {
    // Reserving first makes the vector grow once to the exact size. The new rows hold no cells but
    // do count in last_row().
    rows_.reserve(last);
    rows_.resize(last);
  }
  for (std::uint32_t row = first; row <= last; ++row) {
    auto& row_cells = rows_[row - 1].cells;
    if (row_cells.capacity() < cells) row_cells.reserve(cells);
  }
}

void Worksheet::set_solid_fill(std::uint32_t row, std::uint32_t column, std::uint32_t argb) {
  detail::Cell& cell = cell_slot(row, column);
  cell.format = derive_format(cell.format, kDeriveFill, solid_fill_xml(argb));
}

std::optional<CellView> Worksheet::cell(std::uint32_t row, std::uint32_t column) const {
  const detail::Cell* found = find(row, column);
  // Nothing is returned only where no cell exists; a blank cell, such as one that was merely
  // formatted, comes back as a view of kind Blank.
  if (found == nullptr) return std::nullopt;
  CellView view;
  view.kind = found->kind;
  switch (found->kind) {
    case CellKind::Text: view.text = texts_[found->index]; break;
    case CellKind::Number: view.number = found->number; break;
    case CellKind::Formula:
      view.formula = formula(found->index, row);
      view.result = formula_result(found->index);
      break;
    case CellKind::Blank: break;
  }
  return view;
}

std::string Worksheet::number_format(std::uint32_t row, std::uint32_t column) const {
  // Follows the same choice as cell creation: the cell's format, else its row's, else its
  // column's, else 0. It therefore tells what a cell set here would get, without creating it.
  std::uint32_t format = 0;
  if (const detail::Cell* found = find(row, column)) {
    format = found->format;
  } else if (row >= 1 && row <= rows_.size()) {
    format = default_format(rows_[row - 1], column);
  } else if (column >= 1 && column <= column_formats_.size()) {
    format = column_formats_[column - 1];
  }
  const CellFormat& cell_format = formats_[format];
  if (cell_format.builtin_number_format < 0) return cell_format.number_format;
  static constexpr std::pair<int, std::string_view> kCodes[] = {
      {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"},
      {10, "0.00%"}, {11, "0.00E+00"}, {14, "mm-dd-yy"}, {20, "h:mm"}, {49, "@"}};
  for (const auto& [id, code] : kCodes)
    if (id == cell_format.builtin_number_format) return std::string(code);
  // Built-in ids outside the table are still told apart: id 37 gives "builtin:37".
  return "builtin:" + std::to_string(cell_format.builtin_number_format);
}

std::string Worksheet::auto_filter() const {
  for (const XmlElement& element : elements_)
    if (local_name(element.name) == "autoFilter")
      if (const std::string* ref = element.attribute("ref")) return *ref;
  return {};
}

std::size_t Worksheet::data_validation_count() const {
  // Counts the rules in the first dataValidations element, not the cells they cover.
  for (const XmlElement& element : elements_)
    if (local_name(element.name) == "dataValidations") return element.children_named("dataValidation").size();
  return 0;
}

}  // namespace tabrivo::generation::ooxml
