#include "intake/sheet_reader.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/display_error.h"
#include "common/log.h"
#include "intake/intake_texts.h"
#include "intake/sheet_grid.h"
#include "intake/workbook.h"
#include "common/path_text.h"

namespace tabrivo::intake {

std::string read_sheet_grid_json(std::string_view path, std::string_view sheet) {
  WorkbookFormat format{};
  std::string_view failure;
  if (path.ends_with(".xlsx")) {
    format = WorkbookFormat::Xlsx;
    failure = texts::kFailedToOpenXlsx;
  } else if (path.ends_with(".xls")) {
    format = WorkbookFormat::Xls;
    failure = texts::kFailedToOpenXls;
  } else {
    return std::string(kEmptyGridJson);
  }

  std::unique_ptr<Workbook> workbook;
  try {
    workbook = open_workbook(common::path_from_utf8(path), format);
  } catch (const WorkbookOpenError& error) {
    throw common::DisplayError(std::string(failure), error.what());
  }

  try {
    const auto cells = workbook->read_sheet(sheet);
    if (!cells) return std::string(kEmptyGridJson);
    return write_sheet_grid_json(*cells, workbook->date1904());
  } catch (const SheetReadError& error) {
    common::log_warning(fmt::format("{}: sheet '{}' cannot be read: {}", path, sheet, error.what()));
  } catch (const std::length_error& error) {
    common::log_warning(fmt::format("{}: sheet '{}' cannot be read: {}", path, sheet, error.what()));
  }
  return std::string(kEmptyGridJson);
}

}  // namespace tabrivo::intake
