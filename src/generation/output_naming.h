// Names of the output files and the texts the run builds from error rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generation/sheet_writing.h"

namespace tabrivo::generation {

// The chosen save path, split. Output file n is "{stem}-{n}.{extension}" in
// `directory`; the chosen path itself is never written.
struct OutputNames {
  std::filesystem::path directory;
  std::string directory_text;  // as the lookup formulas show it
  std::string stem;
  std::string extension;  // without the dot

  static OutputNames from_save_path(std::string_view file_path);
  std::string file_name(std::size_t number) const;
  std::filesystem::path file_path(std::size_t number) const;

  // The numbered files of these names already in the folder (of this run or
  // an earlier one), by number; an unreadable folder lists none.
  std::vector<std::filesystem::path> existing_files() const;
  // Those numbered above `written`: left by an earlier run that wrote more.
  std::vector<std::filesystem::path> files_above(std::size_t written) const;
};

// "{prefix}5、7、5{end}" for up to three rows, "{prefix}5、7、5...共7{end}" for more.
std::string error_rows_text(std::string_view prefix, const ErrorRows& rows, std::string_view end);

}  // namespace tabrivo::generation
