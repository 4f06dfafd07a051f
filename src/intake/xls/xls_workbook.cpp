/*
 * Opens a BIFF8 workbook by pulling its Workbook stream out of the compound file and scanning the
 * globals once, in the constructor. That scan fills the sheet names and offsets, shared strings,
 * cell kinds, date mode and charset, which later sheet reads use together with the kept stream.
 * Sheets themselves are decoded only on request, from their stored offset. A names-only workbook
 * skips the shared strings and refuses read_sheet, but holds_data still works.
 */
#include "intake/xls/xls_workbook.h"

#include <algorithm>
#include <map>

#include "intake/cell.h"
#include "intake/number_format.h"
#include "intake/xls/biff_records.h"
#include "intake/xls/biff_sheet.h"
#include "intake/xls/compound_file.h"
#include "intake/xls/sst.h"

namespace tabrivo::intake::xls {
namespace {

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kWorkbookGlobals = 0x0005;

struct SheetEntry {
  std::string name;
  std::uint32_t offset;
};

class XlsWorkbook : public Workbook {
 public:
  XlsWorkbook(const std::vector<std::uint8_t>& bytes, bool names_only) : names_only_(names_only) {
    // Needed only during construction: stream_ owns the extracted bytes, so neither this object
    // nor the input has to outlive the constructor.
    const CompoundFile file(bytes);
    auto stream = file.read_stream("Workbook");
    if (!stream) {
      // Looked up only to report the older format as Unsupported instead of as a missing stream.
      if (file.read_stream("Book")) {
        throw WorkbookOpenError("xls: Excel 95 (BIFF5) workbooks are not supported", FailureCause::Unsupported);
      }
      throw BiffError("no Workbook stream");
    }
    stream_ = std::move(*stream);
    read_globals();
  }

  const std::vector<std::string>& sheet_names() const noexcept override { return names_; }
  bool date1904() const noexcept override { return date1904_; }

  std::optional<SheetCells> read_sheet(std::string_view name) override {
    const auto found = std::find(names_.begin(), names_.end(), name);
    // The name is looked up before the mode is checked, so an unknown sheet gives nullopt even in
    // a names-only workbook.
    if (found == names_.end()) return std::nullopt;
    if (names_only_) throw SheetReadError("workbook opened for its sheet names only");
    // names_ and sheets_ grow together, so a position in one is valid in the other. With duplicate
    // names the first sheet is found.
    const auto& sheet = sheets_[static_cast<std::size_t>(found - names_.begin())];
    return read_biff_sheet(stream_, sheet.offset, sst_, xf_kinds_, byte_charset_);
  }
  // An index past the last sheet throws std::out_of_range from at().
  bool holds_data(std::size_t index) override { return biff_sheet_holds_data(stream_, sheets_.at(index).offset); }

 private:
  void read_globals() {
    RecordStream records(stream_, 0);
    Record record;
    if (!records.next(record) || record.type != record_type::kBof) throw BiffError("no BOF record");
    {
      RecordReader reader(record);
      const auto version = reader.u16();
      const auto kind = reader.u16();
      if (version != kBiff8Version || kind != kWorkbookGlobals) {
        throw WorkbookOpenError("xls: not a BIFF8 workbook (version " + std::to_string(version) + ")",
                                FailureCause::Unsupported);
      }
    }
    std::map<std::uint16_t, std::string> formats;
    std::vector<std::uint16_t> xf_format_ids;
    while (records.next(record) && record.type != record_type::kEof) {
      // The charset is empty until a CODEPAGE record sets it, so it affects only the records after
      // that one.
      RecordReader reader(record, byte_charset_);
      switch (record.type) {
        case record_type::kCodePage:
          byte_charset_ = byte_charset_of_code_page(reader.u16());
          break;
        case record_type::kBoundSheet: {
          if (sheets_.size() >= kMaxSheets) {
            throw WorkbookOpenError("more than " + std::to_string(kMaxSheets) + " sheets",
                                    FailureCause::TooManySheets);
          }
          const std::uint32_t offset = reader.u32();
          reader.u8();  // visibility: hidden sheets are still sheets
          reader.u8();  // sheet type
          names_.push_back(reader.short_unicode_string());
          sheets_.push_back({names_.back(), offset});
          break;
        }
        case record_type::kSst:
          // The shared strings are most of the globals; a listing needs none.
          if (!names_only_) sst_ = read_sst(record, byte_charset_);
          break;
        case record_type::kFormat: {
          const std::uint16_t id = reader.u16();
          // When a format id is repeated, the last definition wins.
          formats.insert_or_assign(id, reader.unicode_string());
          break;
        }
        case record_type::kXf:
          reader.u16();  // font
          xf_format_ids.push_back(reader.u16());
          break;
        case record_type::kDateMode:
          // Only the value 1 selects the 1904 date system; other values leave it off.
          date1904_ = reader.u16() == 1;
          break;
        default:
          break;
      }
    }
    xf_kinds_.reserve(xf_format_ids.size());
    // Resolved after the loop, so FORMAT and XF records may come in either order. The result keeps
    // XF order, as cells index it directly. For format id 14, a FORMAT record with id 14 decides
    // the kind if the file has one; otherwise the built-in classification does.
    for (const auto id : xf_format_ids) {
      const auto custom = formats.find(id);
      xf_kinds_.push_back(custom == formats.end() ? classify_builtin_format(id)
                                                  : classify_format_code(custom->second));
    }
  }

  std::vector<std::uint8_t> stream_;
  std::vector<std::string> names_;
  std::vector<SheetEntry> sheets_;
  std::vector<std::string> sst_;
  std::vector<CellKind> xf_kinds_;
  bool date1904_ = false;
  // A view, so byte_charset_of_code_page must return text that lives as long as the workbook.
  std::string_view byte_charset_;
  bool names_only_;
};

}  // namespace

// Corruption found in the container or the records comes out as WorkbookOpenError with an "xls: "
// prefix, so callers need not know the two inner error types.
std::unique_ptr<Workbook> open_xls(std::vector<std::uint8_t> bytes, bool names_only) {
  try {
    return std::make_unique<XlsWorkbook>(bytes, names_only);
  } catch (const CompoundFileError& error) {
    throw WorkbookOpenError(std::string("xls: ") + error.what());
  } catch (const BiffError& error) {
    throw WorkbookOpenError(std::string("xls: ") + error.what());
  }
}

}  // namespace tabrivo::intake::xls
