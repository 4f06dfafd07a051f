// The first rows of a sheet as texts, for guessing what the sheet is before
// anyone opens it (the folder listing, the home page's balance style). The
// read is bounded, since the files are the user's exports of any size and the
// guess is only a convenience: a sheet that cannot be read within the limits
// gives no head and no guess, never an error.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::intake {

// Row by row, the texts of the row's text cells by zero-based column of the
// used range; other cells (numbers, dates) are empty texts.
using SheetHead = std::vector<std::vector<std::string>>;

struct HeadLimits {
  std::uint32_t rows = 30;
  // Files above this are not opened: a reader holds the whole file, and all
  // but the .xlsx one read the whole sheet before the first row is seen.
  std::uint64_t file_bytes = std::uint64_t{16} << 20;
  // The read stops (no head) once this passes.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// The head of sheet `sheet` of the workbook at `path`, at most limits.rows
// rows; nullopt when the file is over the byte limit, the deadline passed or
// the sheet cannot be read (the cause goes to the log).
std::optional<SheetHead> read_sheet_head(std::string_view path, std::string_view sheet, const HeadLimits& limits);

}  // namespace tabrivo::intake
