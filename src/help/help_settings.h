// Where the help file is written and which program shows it.
#pragma once

#include <filesystem>
#include <string>

namespace tabrivo::help {

// The names of the two files open_file writes into the working folder.
inline constexpr std::string_view kTemporaryFileName = "temp_file.chm";
inline constexpr std::string_view kShownFileName = "instructions.chm";

struct HelpSettings {
  // The process's private working folder (user_files/user_folders.h).
  std::filesystem::path working_folder;
  // A program name looked up in PATH, or a path. Started with the help
  // file's path as its only argument, without a shell.
  std::string viewer;

  // The working folder and the build's viewer, or TABRIVO_HELP_VIEWER when
  // that is set and not empty. Throws DisplayError when the working folder
  // cannot be made.
  static HelpSettings from_environment();
};

}  // namespace tabrivo::help
