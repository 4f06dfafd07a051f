// A source workbook opened by the reader its format selects: its sheet names
// in the workbook's own order and the typed cells of one sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "intake/cell.h"

namespace tabrivo::intake {

enum class WorkbookFormat { Xlsx, Xls };

// The file is not a workbook of its format (damaged, truncated, an owner
// file, another format). what() is a technical text for the log.
class WorkbookOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A sheet that exists but whose cells cannot be read. Technical text.
class SheetReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Workbook {
 public:
  virtual ~Workbook() = default;

  virtual const std::vector<std::string>& sheet_names() const noexcept = 0;
  // True when date serials count from 1904 rather than 1900.
  virtual bool date1904() const noexcept = 0;
  // The cells of the sheet named exactly `name`; nullopt when there is none.
  // Throws SheetReadError when the sheet's data is corrupt.
  virtual std::optional<SheetCells> read_sheet(std::string_view name) = 0;
};

// Reads the file and opens it with the reader of `format`. Throws
// WorkbookOpenError. The workbook keeps the file's bytes; one thread at a time.
std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& path, WorkbookFormat format);

// The same over bytes already in memory (tests, fuzzing).
std::unique_ptr<Workbook> open_workbook_bytes(std::vector<std::uint8_t> bytes, WorkbookFormat format);

}  // namespace tabrivo::intake
