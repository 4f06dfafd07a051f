#include "intake/text/spreadsheet_ml_workbook.h"

#include <string>

#include "intake/text/encoding.h"
#include "intake/text/spreadsheet_ml_scanner.h"
#include "intake/xlsx/sheet_scanner.h"
#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake::text {
namespace {

constexpr std::size_t kStreamPieceBytes = std::size_t{1} << 20;

class SpreadsheetMlWorkbook : public Workbook {
 public:
  SpreadsheetMlWorkbook(const std::vector<std::uint8_t>& bytes, bool names_only) {
    SpreadsheetMlScanner scanner(names_only);
    std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A file declared in another character set (GBK from some exporters) is
    // converted whole first; the scanner reads UTF-8.
    const std::string encoding = xlsx::declared_encoding(xml);
    std::string converted;
    if (!encoding.empty() && encoding != "UTF-8" && encoding != "UTF8") {
      converted = to_utf8(xml, encoding);
      xml = converted;
    }
    scanner.feed(xml);
    scanner.finish();
    take(scanner, names_only);
  }

  // Read a megabyte at a time and scanned up to the last row start read, so
  // only the rows not yet scanned are held.
  SpreadsheetMlWorkbook(const PieceReader& read, bool names_only) {
    SpreadsheetMlScanner scanner(names_only);
    std::string pending;
    for (;;) {
      const std::size_t held = pending.size();
      pending.resize(held + kStreamPieceBytes);
      const std::size_t length = read(pending.data() + held, kStreamPieceBytes);
      pending.resize(held + length);
      if (length == 0) break;
      const std::size_t searched_from = held > xlsx::kRowStartOverlap ? held - xlsx::kRowStartOverlap : 0;
      const std::size_t cut = xlsx::row_start_cut(pending, searched_from, "Row");
      if (cut != std::string::npos && cut > 0) {
        scanner.feed(std::string_view(pending).substr(0, cut));
        pending.erase(0, cut);
      } else if (pending.size() > xlsx::kMaxBytesWithoutRowStart) {
        throw SheetReadError("SpreadsheetML: no row start in " + std::to_string(pending.size()) + " bytes",
                             FailureCause::TooLarge);
      }
    }
    scanner.feed(pending);
    scanner.finish();
    take(scanner, names_only);
  }

  void take(SpreadsheetMlScanner& scanner, bool names_only) {
    names_ = std::move(scanner.names());
    if (names_only) {
      holds_data_ = std::move(scanner.holds_data());
    } else {
      sheets_ = std::move(scanner.sheets());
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
