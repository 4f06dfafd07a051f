/*
 * Opens a workbook, reads one sheet's cells, works out where they lie and, when asked, writes them
 * as JSON text. read_sheet_grid_json builds on read_sheet_cells, and both run their work on the
 * sheet through with_sheet_texts, which turns read failures and exhausted memory into a
 * DisplayError. Opening has its own handler, because its failure text names the file alone.
 */
#include "intake/sheet_reader.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "intake/intake_texts.h"
#include "intake/sheet_grid.h"
#include "intake/workbook.h"

namespace tabrivo::intake {

namespace {

// Turns a reading failure of `work` into the Chinese text naming file and sheet.
template <typename Work>
auto with_sheet_texts(std::string_view path, std::string_view sheet, const std::string& file_name, Work&& work) {
  try {
    return work();
  } catch (const ReadFailure& failure) {
    common::log_warning(fmt::format("{}: sheet '{}' cannot be read: {}", path, sheet, failure.what()));
    throw common::DisplayError(texts::sheet_failure(file_name, sheet, failure), failure.what());
  } catch (const std::bad_alloc&) {
    // Exhausted memory is reported as a sheet that is too large, through a ReadFailure built here
    // so that both branches share one text function.
    const ReadFailure failure("out of memory while reading the sheet", FailureCause::TooLarge);
    throw common::DisplayError(texts::sheet_failure(file_name, sheet, failure), failure.what());
  }
}

}  // namespace

ReadSheet read_sheet_cells(std::string_view path, std::string_view sheet, RowSink* sink) {
  const std::filesystem::path file = common::path_from_utf8(path);
  const std::string file_name = common::utf8_of(file.filename());
  std::unique_ptr<Workbook> workbook;
  try {
    workbook = open_workbook(file);
  } catch (const ReadFailure& failure) {
    throw common::DisplayError(texts::open_failure(file_name, failure), failure.what());
  }

  return with_sheet_texts(path, sheet, file_name, [&] {
    auto cells = sink == nullptr ? workbook->read_sheet(sheet) : workbook->read_sheet_to(sheet, *sink);
    if (!cells) {
      throw common::DisplayError(fmt::format(fmt::runtime(texts::kSheetMissing), file_name, sheet),
                                 fmt::format("{}: no sheet named '{}'", path, sheet));
    }
    // Must come before the return statement, which moves the cells away.
    GridLayout layout = grid_layout(*cells);
    return ReadSheet{std::move(*cells), std::move(layout), workbook->date1904()};
  });
}

std::string read_sheet_grid_json(std::string_view path, std::string_view sheet, std::uint32_t* first_sheet_row) {
  const ReadSheet read = read_sheet_cells(path, sheet);
  // The layout counts rows from zero, the caller from one: a first_row of 4 is reported as 5.
  if (first_sheet_row != nullptr) *first_sheet_row = read.layout.first_row + 1;
  const std::string file_name = common::utf8_of(common::path_from_utf8(path).filename());
  return with_sheet_texts(path, sheet, file_name,
                          [&] { return write_sheet_grid_json(read.cells, read.layout, read.date1904); });
}

}  // namespace tabrivo::intake
