/*
 * Serves the sheets of an .xlsx file whose bytes it holds in memory. Opening reads the workbook
 * part and its relationships; sheets, shared strings and styles wait until a sheet is asked for.
 * Both ways of reading a sheet share one private method, which differs only in whether a sink is
 * passed on to the scan. Zip and XML errors are turned into WorkbookOpenError on opening and
 * SheetReadError on reading.
 */
#include "intake/xlsx/xlsx_workbook.h"

#include <algorithm>

#include "intake/xlsx/shared_strings.h"
#include "intake/xlsx/sheet_pipeline.h"
#include "intake/xlsx/sheet_presence.h"
#include "intake/xlsx/styles.h"
#include "intake/xlsx/workbook_part.h"
#include "intake/xlsx/xml_part.h"
#include "zip/zip_archive.h"

namespace tabrivo::intake::xlsx {
namespace {

constexpr std::uint64_t kMaxInflation = 100;
constexpr std::uint64_t kInflationFloorBytes = std::uint64_t{64} << 20;
// The shift is done in 64 bits, since 2 << 30 would overflow a 32-bit int.
constexpr std::uint64_t kMaxPartBytes = std::uint64_t{2} << 30;

class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)), archive_(bytes_), info_(read_workbook_info(archive_)) {
    names_.reserve(info_.sheets.size());
    for (const auto& sheet : info_.sheets) names_.push_back(sheet.name);
  }

  const std::vector<std::string>& sheet_names() const noexcept override { return names_; }
  bool date1904() const noexcept override { return info_.date1904; }

  std::optional<SheetCells> read_sheet(std::string_view name) override { return read(name, nullptr); }
  std::optional<SheetCells> read_sheet_to(std::string_view name, RowSink& sink) override { return read(name, &sink); }

  bool holds_data(std::size_t index) override {
    // This lookup stands outside the try block: an index past the last sheet gives
    // std::out_of_range, not SheetReadError.
    const SheetEntry& sheet = info_.sheets.at(index);
    try {
      if (sheet.part.empty() || !archive_.contains(sheet.part)) throw SheetReadError("missing part " + sheet.part);
      check_inflated_size(sheet.part);
      return sheet_part_holds_data(archive_, sheet.part);
    } catch (const zip::ZipError& error) {
      throw SheetReadError(error.what());
    } catch (const XmlError& error) {
      throw SheetReadError(error.what());
    }
  }

 private:
  std::optional<SheetCells> read(std::string_view name, RowSink* sink) {
    // The name must match exactly, and the first of two equal names wins. An unknown name gives
    // nullopt, while a known sheet that cannot be read throws.
    const auto found = std::find_if(info_.sheets.begin(), info_.sheets.end(),
                                    [&](const SheetEntry& sheet) { return sheet.name == name; });
    if (found == info_.sheets.end()) return std::nullopt;
    try {
      if (found->part.empty()) throw SheetReadError("sheet has no part");
      if (!archive_.contains(found->part)) throw SheetReadError("missing part " + found->part);
      check_inflated_size(found->part);
      // The member is set only after the strings have parsed, so a failed read leaves it null and
      // the next call tries again. A workbook without the part gets an empty list, which is kept
      // as well.
      if (!shared_strings_) {
        auto strings = std::make_shared<std::vector<std::string>>();
        if (!info_.shared_strings_part.empty()) {
          check_inflated_size(info_.shared_strings_part);
          if (auto part = archive_.extract(info_.shared_strings_part)) *strings = read_shared_strings(*part);
        }
        shared_strings_ = std::move(strings);
      }
      // Unlike the shared strings, the styles are read again for each sheet; without a styles part
      // the list stays empty.
      std::vector<CellKind> style_kinds;
      if (!info_.styles_part.empty()) {
        check_inflated_size(info_.styles_part);
        if (auto part = archive_.extract(info_.styles_part)) style_kinds = read_style_kinds(*part);
      }
      // The sink learns the date system before the scan can hand it a row, and it hears nothing
      // when a check above has thrown.
      if (sink != nullptr) sink->begins(info_.date1904);
      return scan_sheet_part(archive_, found->part, shared_strings_, style_kinds, sink);
    } catch (const zip::ZipError& error) {
      throw SheetReadError(error.what());
    } catch (const XmlError& error) {
      throw SheetReadError(error.what());
    }
  }

  // A part may inflate to kMaxInflation times the whole file, with a floor
  // for small files and a fixed ceiling: real sheets compress 5 to 20 times,
  // and a few megabytes must never cost gigabytes.
  void check_inflated_size(const std::string& part) const {
    const std::uint64_t declared = archive_.declared_size(part);
    // A file of 100,000 bytes gets the floor of 64 MiB, as 100 times its size is only 10,000,000;
    // one of 5,000,000 bytes gets 500,000,000; from about 21.5 MB on the 2 GiB ceiling applies.
    const std::uint64_t allowed = std::min(kMaxPartBytes, std::max(kInflationFloorBytes, bytes_.size() * kMaxInflation));
    if (declared > allowed) {
      throw SheetReadError(part + " inflates to " + std::to_string(declared) + " bytes from a file of " +
                               std::to_string(bytes_.size()) + " (limit " + std::to_string(allowed) + ")",
                           FailureCause::TooLarge);
    }
  }

  // Members are initialised in the order declared here: archive_ is built from bytes_, and info_
  // is read from archive_, so these three must keep their order.
  std::vector<std::uint8_t> bytes_;
  zip::ZipArchive archive_;
  WorkbookInfo info_;
  std::vector<std::string> names_;
  SharedStrings shared_strings_;  // read with the first sheet, shared by all
};

}  // namespace

std::unique_ptr<Workbook> open_xlsx(std::vector<std::uint8_t> bytes) {
  try {
    // The constructor already reads the workbook part, so a corrupt one fails here and not at the
    // first sheet.
    return std::make_unique<XlsxWorkbook>(std::move(bytes));
  } catch (const zip::ZipError& error) {
    throw WorkbookOpenError(std::string("xlsx: ") + error.what());
  } catch (const XmlError& error) {
    throw WorkbookOpenError(std::string("xlsx: ") + error.what());
  }
}

}  // namespace tabrivo::intake::xlsx
