// Where the help file is written and which program shows it.
#pragma once

#include <filesystem>
#include <string>

namespace tabrivo::help {

// The names of the two files open_file writes into the temporary folder.
inline constexpr std::string_view kTemporaryFileName = "temp_file.chm";
inline constexpr std::string_view kShownFileName = "instructions.chm";

struct HelpSettings {
  std::filesystem::path temp_folder;
  // A program name looked up in PATH, or a path. Started with the help
  // file's path as its only argument, without a shell.
  std::string viewer;

  // The system's temporary folder (TMPDIR when set) and the build's viewer,
  // or TABRIVO_HELP_VIEWER when that is set and not empty.
  static HelpSettings from_environment();
};

}  // namespace tabrivo::help
