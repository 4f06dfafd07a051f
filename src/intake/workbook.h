// A source workbook opened by the reader its format selects: its sheet names
// in the workbook's own order and the typed cells of one sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intake/cell.h"
#include "intake/read_failure.h"
#include "intake/row_sink.h"

namespace tabrivo::intake {

// The readers; the one used is chosen by the file's content (see detect_format).
enum class WorkbookFormat { Xlsx, Xls, Csv, SpreadsheetMl, Html };

class Workbook {
 public:
  virtual ~Workbook() = default;

  virtual const std::vector<std::string>& sheet_names() const noexcept = 0;
  // True when date serials count from 1904 rather than 1900.
  virtual bool date1904() const noexcept = 0;
  // The cells of the sheet named exactly `name`; nullopt when there is none.
  // Throws SheetReadError when the sheet's data is corrupt.
  virtual std::optional<SheetCells> read_sheet(std::string_view name) = 0;
  // The same, handing rows to `sink` as they are read where the reader can
  // (the .xlsx reader); the others read the whole sheet first. Throws
  // ReadCancelled once the sink no longer wants them.
  virtual std::optional<SheetCells> read_sheet_to(std::string_view name, RowSink& /*sink*/) { return read_sheet(name); }
  // Whether sheet `index` of sheet_names() holds a value, found as cheaply as
  // the format allows (each reader says what it relies on). May throw
  // ReadFailure when the sheet is damaged; works on a workbook opened for
  // its names.
  virtual bool holds_data(std::size_t index) = 0;
};

// Files larger than this are not read: no export we can convert comes near
// it, and the whole file is held in memory while its sheets are read.
inline constexpr std::uint64_t kMaxWorkbookFileBytes = std::uint64_t{1} << 30;

// The reader for these bytes, by their content alone: a zip package, a
// compound file, SpreadsheetML 2003 XML, an HTML table, or else text that
// reads as CSV/TSV. nullopt for anything else (binary data of another kind).
std::optional<WorkbookFormat> detect_format(std::span<const std::uint8_t> bytes) noexcept;

// Reads the file and opens it with the reader its content selects; a CSV is
// given the file's stem as its sheet name. Throws WorkbookOpenError. The
// workbook keeps the file's bytes, except a UTF-8 SpreadsheetML file, which
// is parsed as it is read; one thread at a time.
std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& path);

// The sheet names of the workbook at `path`, in its own order, reading only
// what names them: the workbook part of a package, the globals of a BIFF
// workbook (no shared strings), the worksheet elements of SpreadsheetML,
// the file's stem for CSV and HTML. Throws WorkbookOpenError.
std::vector<std::string> list_sheet_names(const std::filesystem::path& path);

// The sheets a folder scan lists for the workbook at `path`: those holding
// data, in the workbook's order, or its first sheet when none does (empty
// for a workbook without sheets). A sheet whose data cannot be checked is
// listed, so that reading it names the damage. Throws WorkbookOpenError.
std::vector<std::string> list_data_sheets(const std::filesystem::path& path);

// The same over bytes already in memory (tests, fuzzing); `stem` names the
// one sheet of a CSV or HTML file.
std::unique_ptr<Workbook> open_workbook_bytes(std::vector<std::uint8_t> bytes, std::string_view stem = "Sheet1");

// The reader of `format` whatever the content (fuzzing one reader).
std::unique_ptr<Workbook> open_workbook_as(std::vector<std::uint8_t> bytes, WorkbookFormat format,
                                           std::string_view stem = "Sheet1");

}  // namespace tabrivo::intake
