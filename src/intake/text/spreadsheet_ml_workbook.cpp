#include "intake/text/spreadsheet_ml_workbook.h"

#include <charconv>
#include <string>

#include "common/text.h"
#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake::text {
namespace {

using xlsx::attribute;
using xlsx::XmlHandler;

constexpr std::size_t kStreamPieceBytes = std::size_t{1} << 20;

std::uint32_t positive_index(std::string_view digits, std::uint32_t limit, std::string_view what) {
  std::uint32_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value == 0 || value > limit) {
    throw SheetReadError("SpreadsheetML: bad " + std::string(what) + " '" + std::string(digits.substr(0, 16)) + "'");
  }
  return value - 1;
}

// One pass collects every worksheet's name and, unless only the names are
// wanted (a folder scan), its cells: the file is parsed once per read.
class CellsHandler : public XmlHandler {
 public:
  explicit CellsHandler(bool names_only) : names_only_(names_only) {}

  void start(std::string_view name, const char** attributes) override {
    if (name == "Worksheet") {
      names_.emplace_back(attribute(attributes, "Name"));
      sheets_.emplace_back();
      holds_data_.push_back(false);
      row_ = column_ = 0;
      any_row_ = false;
      return;
    }
    if (sheets_.empty()) return;
    if (names_only_) {
      // A listing notes only whether the sheet holds a value.
      if (name == "Data") in_data_ = true;
      return;
    }
    if (name == "Row") {
      const std::string_view index = attribute(attributes, "Index");
      row_ = index.empty() ? (any_row_ ? row_ + 1 : 0) : positive_index(index, kMaxRows, "row index");
      if (row_ >= kMaxRows) throw SheetReadError("SpreadsheetML: row beyond the sheet");
      any_row_ = true;
      column_ = 0;
    } else if (name == "Cell") {
      const std::string_view index = attribute(attributes, "Index");
      if (!index.empty()) column_ = positive_index(index, kMaxColumns, "column index");
      if (column_ >= kMaxColumns) throw SheetReadError("SpreadsheetML: column beyond the sheet");
      const std::string_view merged = attribute(attributes, "MergeAcross");
      merge_across_ = 0;
      if (!merged.empty()) merge_across_ = positive_index(merged, kMaxColumns, "merge width") + 1;
    } else if (name == "Data") {
      in_data_ = true;
      value_.clear();
      type_ = attribute(attributes, "Type");
    }
  }

  void end(std::string_view name) override {
    if (sheets_.empty()) return;
    if (names_only_) {
      if (name == "Data") in_data_ = false;
      return;
    }
    if (name == "Data") {
      in_data_ = false;
      add_cell();
    } else if (name == "Cell") {
      column_ += 1 + merge_across_;
    }
  }

  void text(std::string_view data) override {
    if (!in_data_) return;
    if (!names_only_) {
      value_.append(data);
    } else if (!common::trim_white_space(data).empty()) {
      holds_data_.back() = true;
    }
  }

  std::vector<std::string>& names() { return names_; }
  std::vector<SheetCells>& sheets() { return sheets_; }
  std::vector<bool>& holds_data() { return holds_data_; }

 private:
  void add_cell() {
    const std::string_view trimmed = common::trim_white_space(value_);
    if (trimmed.empty()) return;
    SheetCells& sheet = sheets_.back();
    sheet.begin_row(row_);
    if (type_ == "Number") {
      double number = 0;
      const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
      if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) {
        sheet.cells.push_back(Cell::number(column_, CellKind::Number, number));
        return;
      }
    } else if (type_ == "Boolean") {
      sheet.cells.push_back(Cell::boolean(column_, trimmed == "1" || trimmed == "true"));
      return;
    } else if (type_ == "DateTime" && trimmed.size() >= 10 && trimmed[4] == '-' && trimmed[7] == '-') {
      // Dates show as the date alone, as date-formatted cells of a workbook do.
      sheet.cells.push_back(Cell::text(column_, CellKind::Text, sheet.add_text(std::string(trimmed.substr(0, 10)))));
      return;
    } else if (type_ == "Error") {
      sheet.cells.push_back(Cell::text(column_, CellKind::Error, sheet.add_text(std::string(trimmed))));
      return;
    }
    // Strings, and numbers a double cannot hold, keep their text.
    sheet.cells.push_back(Cell::text(column_, CellKind::Text, sheet.add_text(std::string(trimmed))));
  }

  bool names_only_;
  std::vector<std::string> names_;
  std::vector<SheetCells> sheets_;
  std::vector<bool> holds_data_;  // filled only for a listing
  std::uint32_t row_ = 0;
  std::uint32_t column_ = 0;
  std::uint32_t merge_across_ = 0;
  bool any_row_ = false;
  bool in_data_ = false;
  std::string value_;
  std::string type_;
};

class SpreadsheetMlWorkbook : public Workbook {
 public:
  SpreadsheetMlWorkbook(const std::vector<std::uint8_t>& bytes, bool names_only) {
    CellsHandler handler(names_only);
    xlsx::parse_xml_part(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), handler,
                         "SpreadsheetML");
    take(handler, names_only);
  }

  SpreadsheetMlWorkbook(const PieceReader& read, bool names_only) {
    CellsHandler handler(names_only);
    xlsx::XmlPieceParser parser(handler, "SpreadsheetML");
    std::string piece(kStreamPieceBytes, '\0');
    for (;;) {
      const std::size_t length = read(piece.data(), piece.size());
      parser.feed(std::string_view(piece.data(), length), length == 0);
      if (length == 0) break;
    }
    take(handler, names_only);
  }

  void take(CellsHandler& handler, bool names_only) {
    names_ = std::move(handler.names());
    if (names_only) {
      holds_data_ = std::move(handler.holds_data());
    } else {
      sheets_ = std::move(handler.sheets());
      handed_out_.assign(sheets_.size(), false);
    }
  }

  const std::vector<std::string>& sheet_names() const noexcept override { return names_; }
  bool date1904() const noexcept override { return false; }

  std::optional<SheetCells> read_sheet(std::string_view name) override {
    for (std::size_t index = 0; index < names_.size(); ++index) {
      if (names_[index] != name) continue;
      if (index >= sheets_.size()) throw SheetReadError("workbook opened for its sheet names only");
      // A sheet's cells are handed over, not copied: they are most of the
      // memory a read takes, and the file's bytes are gone by now.
      if (handed_out_[index]) throw SheetReadError("SpreadsheetML: the sheet's cells were already handed out");
      handed_out_[index] = true;
      return std::move(sheets_[index]);
    }
    return std::nullopt;
  }
  // Known from the one parse: a Data element with text other than white space.
  bool holds_data(std::size_t index) override {
    if (index < holds_data_.size()) return holds_data_[index];
    return !sheets_.at(index).cells.empty();
  }

 private:
  std::vector<std::string> names_;
  std::vector<SheetCells> sheets_;
  std::vector<bool> handed_out_;
  std::vector<bool> holds_data_;
};

template <typename Source>
std::unique_ptr<Workbook> open_from(const Source& source, bool names_only) {
  try {
    return std::make_unique<SpreadsheetMlWorkbook>(source, names_only);
  } catch (const xlsx::XmlError& error) {
    throw WorkbookOpenError(error.what());
  } catch (const SheetReadError& error) {
    throw WorkbookOpenError(error.what(), error.cause());
  }
}

}  // namespace

std::unique_ptr<Workbook> open_spreadsheet_ml(std::vector<std::uint8_t> bytes, bool names_only) {
  return open_from(bytes, names_only);
}

std::unique_ptr<Workbook> open_spreadsheet_ml_pieces(const PieceReader& read, bool names_only) {
  return open_from(read, names_only);
}

}  // namespace tabrivo::intake::text
