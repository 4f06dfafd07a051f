// `tabrivo convert JOB.json`: the batch transport. It runs a conversion
// through the same commands, in the same order, as the pages do: the folder
// scan, read_excel_file per workbook, the mapping checks and derived cells
// of the mapping pages, the cleaning command, and save_excel_file. It shows
// progress, prints the finish text, and writes a run record beside the
// outputs.
//
// After the finish it prints the checks (counts, every check, a few examples
// of those that did not pass) and where the check report is.
//
// Exit status: 0 after change_finish with every check passed; 1 after
// warring_finish or when a check failed or warned; 2 on any error (its
// Chinese message is printed on the error stream).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/command_table.h"

namespace tabrivo::app::convert {

struct ConvertOptions {
  std::filesystem::path job_file;
  // Replaces the job's output path when given.
  std::optional<std::filesystem::path> output;
  // Progress rewrites one line in place (a terminal) or prints lines.
  bool progress_in_place = false;
  // Numbered output files already there are replaced only when set;
  // otherwise the run stops before reading anything and names them.
  bool overwrite = false;
};

int run_convert(const ConvertOptions& options, CommandTable& table, std::ostream& out,
                std::ostream& errors);

}  // namespace tabrivo::app::convert
