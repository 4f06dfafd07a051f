// One worksheet of an .xlsx package, held compactly so that sheets of 190,000
// rows can be filled cell by cell in any order and streamed out row by row at
// save time. A Worksheet is a self-contained value: it owns its cells, texts,
// formulas, cell formats, columns, comments, filter, validations and the
// sheet-local defined names, so it can be copied out of one workbook and
// appended to another.
//
// Thread rules: a Worksheet is not synchronised. Fill it from one thread at a
// time; const members may be called from several threads at once while no
// thread changes it (saving relies on that).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "generation/ooxml/cell_format.h"
#include "generation/ooxml/text_pool.h"
#include "generation/ooxml/xml_tree.h"

namespace tabrivo::generation::ooxml {

enum class CellKind : std::uint8_t { Blank, Text, Number, Formula };

// The result a formula cell stores beside its formula, so that readers which
// do not recalculate (most importers) see the value. None stores nothing.
struct FormulaResult {
  enum class Kind : std::uint8_t { None, Number, Text, Error };
  Kind kind = Kind::None;
  double number = 0;      // Number
  std::string_view text;  // Text, or the error value of Error ("#N/A")

  static FormulaResult of_number(double value) { return {Kind::Number, value, {}}; }
  static FormulaResult of_text(std::string_view value) { return {Kind::Text, 0, value}; }
  static FormulaResult of_error(std::string_view value) { return {Kind::Error, 0, value}; }
  bool operator==(const FormulaResult&) const = default;
};

// What a cell holds, for reading back. Views stay valid until the sheet changes.
struct CellView {
  CellKind kind = CellKind::Blank;
  std::string_view text;  // Text
  double number = 0;      // Number
  std::string formula;    // Formula, without the leading "="
  FormulaResult result;   // Formula: its stored result
};

// A cell comment (note) as the sheet's comments part holds it.
struct Comment {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::string author;
  XmlElement text;  // the <text> element: runs with their fonts
  std::string plain_text() const { return text.text_content(); }
};

// A workbook-level defined name that is local to this sheet, such as the
// hidden "_xlnm._FilterDatabase" of the auto-filter.
struct LocalName {
  std::string name;
  std::string formula;  // e.g. 'Sheet-1'!$A$4:$W$4
  std::vector<std::pair<std::string, std::string>> attributes;  // hidden, comment, ... (not name/localSheetId)
};

namespace detail {
struct Cell {
  std::uint16_t column;
  CellKind kind;
  std::uint8_t unused = 0;
  std::uint32_t format;  // index into the sheet's formats
  union {
    double number;
    std::uint32_t index;  // text or formula index
  };
};
struct Row {
  std::vector<Cell> cells;  // ascending columns
  std::uint32_t format = 0;
  float height = 0;  // points; 0 = default
  bool custom_format = false;
  bool custom_height = false;
  bool hidden = false;
};
struct ColumnRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t format = 0;
  XmlElement element;  // the <col> as read; min/max/style are rewritten on save
};
class SheetWriter;
class SheetReader;
class PackageWriter;
}  // namespace detail

class Worksheet {
 public:
  // An empty sheet with only the default cell format.
  explicit Worksheet(std::string name);
  Worksheet(const Worksheet& other);
  Worksheet& operator=(const Worksheet& other);
  Worksheet(Worksheet&&) noexcept = default;
  Worksheet& operator=(Worksheet&&) noexcept = default;
  ~Worksheet() = default;

  const std::string& name() const { return name_; }
  // Renames the sheet; references to its own name in its local defined names
  // (the filter's hidden name) follow. Throws std::invalid_argument for a name
  // Excel refuses (empty, over 31 characters, one of []:*?/\ , or quoted).
  void rename(std::string new_name);

  // Setting a cell replaces its value and keeps its format. A new cell takes
  // the format of its row (when the row has one) or of its column, so data
  // written under a template header looks like the template says. Rows and
  // columns are 1-based; out-of-range addresses throw std::out_of_range.
  void set_text(std::uint32_t row, std::uint32_t column, std::string_view text);
  void set_number(std::uint32_t row, std::uint32_t column, double value);
  // The formula as typed, with or without its leading "=", and the result
  // saved with it (none by default: the spreadsheet computes it on opening).
  void set_formula(std::uint32_t row, std::uint32_t column, std::string_view formula,
                   const FormulaResult& result = {});
  // Changes only the cell's number format (creating a blank cell if needed).
  void set_number_format(std::uint32_t row, std::uint32_t column, std::string_view format_code);
  // Gives the cell a solid pattern fill in an ARGB colour, e.g. 0xFFFF0000.
  void set_solid_fill(std::uint32_t row, std::uint32_t column, std::uint32_t argb);
  // Sizes rows first..last (creating them) for `cells` cells each, once: a
  // writer that knows its rows' width says so before filling them column by
  // column, and each row then takes exactly that room instead of growing to
  // the template's full width.
  void reserve_rows(std::uint32_t first, std::uint32_t last, std::uint32_t cells);

  // Reading back.
  std::optional<CellView> cell(std::uint32_t row, std::uint32_t column) const;
  // "General" for cells and columns without a format.
  std::string number_format(std::uint32_t row, std::uint32_t column) const;
  std::uint32_t last_row() const { return static_cast<std::uint32_t>(rows_.size()); }
  const std::vector<Comment>& comments() const { return comments_; }
  const std::vector<LocalName>& local_names() const { return local_names_; }
  // The auto-filter range ("A4:W4"), empty when the sheet has none.
  std::string auto_filter() const;
  std::size_t data_validation_count() const;

 private:
  friend class detail::SheetWriter;
  friend class detail::SheetReader;
  friend class detail::PackageWriter;

  detail::Cell& cell_slot(std::uint32_t row, std::uint32_t column);
  const detail::Cell* find(std::uint32_t row, std::uint32_t column) const;
  std::uint32_t default_format(const detail::Row& row, std::uint32_t column) const;
  // The formula of a cell in `row`, as set.
  std::string formula(std::uint32_t index, std::uint32_t row) const;
  FormulaResult formula_result(std::uint32_t index) const;
  std::uint32_t derive_format(std::uint32_t base, int what, std::string_view value);

  std::string name_;
  std::vector<detail::Row> rows_;  // index row - 1
  detail::TextPool texts_;         // cell texts, which become shared strings
  // A formula cell holds its slot. Formulas are kept relative to their row
  // (formula_rows.h), so the 190,000 lookups of a voucher sheet are
  // one text in formula_texts_; result texts are kept there too, once each.
  struct FormulaSlot {
    std::uint32_t formula = 0;  // in formula_texts_
    FormulaResult::Kind result = FormulaResult::Kind::None;
    bool relative = false;      // row marks stand for the cell's row
    union {
      double number = 0;        // Number
      std::uint32_t text;       // Text and Error, in formula_texts_
    };
  };
  detail::TextPool formula_texts_;
  std::vector<FormulaSlot> formula_slots_;
  std::vector<CellFormat> formats_;
  std::unordered_map<std::string, std::uint32_t> derived_formats_;
  struct LastDerived {
    std::uint32_t base = UINT32_MAX;
    int what = -1;
    std::string value;
    std::uint32_t result = 0;
  } last_derived_;
  std::vector<detail::ColumnRange> columns_;
  std::vector<std::uint32_t> column_formats_;  // by column - 1, from columns_
  std::vector<std::pair<std::string, std::string>> root_attributes_;
  std::vector<XmlElement> elements_;  // head and tail elements kept as read (sheetViews, autoFilter, ...)
  std::vector<Comment> comments_;
  std::vector<LocalName> local_names_;
  std::string default_font_;
  std::shared_ptr<const std::string> theme_;  // theme part of the workbook the sheet came from
};

}  // namespace tabrivo::generation::ooxml
