// The generation run behind save_excel_file: checks that the cleaned tables
// belong together, fills copies of the template sheets with the four sheet
// writers, splits large tables over sheets and files, saves the files beside
// the chosen path and reports progress and outcome.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "generation/ooxml/workbook.h"
#include "generation/voucher_writer.h"
#include "store/generation_access.h"

namespace tabrivo::generation {

inline constexpr std::size_t kVoucherSheetsPerFile = 3;
inline constexpr std::size_t kAuxiliarySheetsPerFile = 2;
// Sheet numbers are 8-bit in the import workbook.
inline constexpr std::size_t kMaxSheetNumber = 255;

enum class RunEvent { Progress, Checks, Error, WarningFinish, CleanFinish };

// Receives every event of a run, on the run's thread. The run ends with
// exactly one Error, WarningFinish or CleanFinish. A run that wrote its files
// sends one Checks event just before its finish: the text is a JSON object
// {"title", "counts": {"passed", "warnings", "failed"}, "checks": [...],
// "rows": [...], "outputs": [paths], "report": path or null,
// "report_error": text or null} (checks/checks_json.h).
using RunReporter = std::function<void(RunEvent event, std::string_view text)>;

// The limits are options so that tests can split small tables the way large
// ones are split.
struct RunOptions {
  std::size_t rows_per_sheet = kRowsPerSheet;
  std::size_t voucher_sheets_per_file = kVoucherSheetsPerFile;
  std::size_t auxiliary_sheets_per_file = kAuxiliarySheetsPerFile;
  // Pause before the finish event, so the page can show the last progress line.
  std::chrono::milliseconds final_pause{1000};
  // Where "template.xlsx" goes; empty means the process's private working
  // folder (user_files/user_folders.h).
  std::filesystem::path temp_directory;
  ooxml::SaveOptions save;
};

// Runs to the end and reports through `report`; never throws. Each cell of
// `access` is released as soon as the run is done with it. Output files whose
// saving has started are always waited for before the run returns.
void run_generation(store::GenerationAccess access, std::string_view balance_style,
                    std::string_view file_path, const RunReporter& report,
                    const RunOptions& options = {});

}  // namespace tabrivo::generation
