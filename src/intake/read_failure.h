// Why a workbook or one of its sheets cannot be read. Readers throw these
// with a technical text (for the log) and the cause the user is told about;
// intake_texts turns the cause into the Chinese text the pages show.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tabrivo::intake {

enum class FailureCause : std::uint8_t {
  Damaged,       // the bytes break the format's rules
  NotWorkbook,   // no reader recognises the content
  TooLarge,      // a size limit of ours was reached
  NoPermission,  // the file system refused to open it
  Locked,        // the file system reports it in use
  Unreadable,    // any other failure to read the file (gone, I/O error)
  Unsupported,   // a real workbook in a format we do not read (Excel 95)
  SparseRange,   // a sheet's used range is absurdly larger than its values
  TooManyRows,   // a row number past the last row a sheet can have
  TooManySheets,   // more sheets than kMaxSheets (cell.h)
  TooManyStrings,  // more shared strings than kMaxSharedStrings
  TooManyCells,    // a sheet with more values than kMaxSheetCells
  RepeatedSheetName,  // two sheets of one name: the second could never be chosen
  NotRegularFile,  // a pipe, device or folder under a workbook's name
  InvalidText,     // bytes not valid in the encoding the file declares or we detected
};

class ReadFailure : public std::runtime_error {
 public:
  explicit ReadFailure(const std::string& technical, FailureCause cause = FailureCause::Damaged)
      : std::runtime_error(technical), cause_(cause) {}
  FailureCause cause() const noexcept { return cause_; }

 private:
  FailureCause cause_;
};

// The file is not a workbook we can open (damaged, truncated, another
// format, unreadable). what() is a technical text for the log.
class WorkbookOpenError : public ReadFailure {
 public:
  using ReadFailure::ReadFailure;
};

// A sheet that exists but whose cells cannot be read. Technical text.
class SheetReadError : public ReadFailure {
 public:
  using ReadFailure::ReadFailure;
};

}  // namespace tabrivo::intake
