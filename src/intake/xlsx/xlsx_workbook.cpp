#include "intake/xlsx/xlsx_workbook.h"

#include <algorithm>

#include "intake/xlsx/shared_strings.h"
#include "intake/xlsx/sheet_pipeline.h"
#include "intake/xlsx/styles.h"
#include "intake/xlsx/workbook_part.h"
#include "intake/xlsx/xml_part.h"
#include "zip/zip_archive.h"

namespace tabrivo::intake::xlsx {
namespace {

class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)), archive_(bytes_), info_(read_workbook_info(archive_)) {
    names_.reserve(info_.sheets.size());
    for (const auto& sheet : info_.sheets) names_.push_back(sheet.name);
  }

  const std::vector<std::string>& sheet_names() const noexcept override { return names_; }
  bool date1904() const noexcept override { return info_.date1904; }

  std::optional<SheetCells> read_sheet(std::string_view name) override {
    const auto found = std::find_if(info_.sheets.begin(), info_.sheets.end(),
                                    [&](const SheetEntry& sheet) { return sheet.name == name; });
    if (found == info_.sheets.end()) return std::nullopt;
    try {
      if (found->part.empty()) throw SheetReadError("sheet has no part");
      std::vector<std::string> shared_strings;
      if (!info_.shared_strings_part.empty()) {
        if (auto part = archive_.extract(info_.shared_strings_part)) shared_strings = read_shared_strings(*part);
      }
      std::vector<CellKind> style_kinds;
      if (!info_.styles_part.empty()) {
        if (auto part = archive_.extract(info_.styles_part)) style_kinds = read_style_kinds(*part);
      }
      return scan_sheet_part(archive_, found->part, shared_strings, style_kinds);
    } catch (const zip::ZipError& error) {
      throw SheetReadError(error.what());
    } catch (const XmlError& error) {
      throw SheetReadError(error.what());
    }
  }

 private:
  std::vector<std::uint8_t> bytes_;
  zip::ZipArchive archive_;
  WorkbookInfo info_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Workbook> open_xlsx(std::vector<std::uint8_t> bytes) {
  try {
    return std::make_unique<XlsxWorkbook>(std::move(bytes));
  } catch (const zip::ZipError& error) {
    throw WorkbookOpenError(std::string("xlsx: ") + error.what());
  } catch (const XmlError& error) {
    throw WorkbookOpenError(std::string("xlsx: ") + error.what());
  }
}

}  // namespace tabrivo::intake::xlsx
