// Where the program keeps its files for the user who runs it. Nothing goes
// into the shared temporary folder any more: another user of the machine
// could read it or plant links there.
//
//   data folder     $XDG_DATA_HOME/tabrivo, else ~/.local/share/tabrivo:
//                   what must survive the program (saved mappings)
//   working folder  a folder of this process only, mode 0700, made by mkdtemp
//                   under $XDG_RUNTIME_DIR when set, else under $TMPDIR (or
//                   /tmp): the template workbook of a run, the help file, the
//                   browser mode's start page; removed when the program ends
//
// A run is isolated from the user's real files by setting XDG_DATA_HOME and
// TMPDIR (and leaving XDG_RUNTIME_DIR unset).
//
// On Windows the data folder is %LOCALAPPDATA%\Tabrivo and the working
// folder a new folder under the user's temporary folder (%TMP%, %TEMP%);
// setting LOCALAPPDATA and TMP isolates a run there.
#pragma once

#include <filesystem>
#include <string_view>

namespace tabrivo::user_files {

inline constexpr std::string_view kProgramFolderName = "tabrivo";

// $XDG_DATA_HOME, or ~/.local/share. A relative XDG_DATA_HOME is invalid by
// the base-directory rules and ignored. Throws DisplayError when neither it
// nor HOME is set. Nothing is created.
std::filesystem::path data_home();

// <data_home>/tabrivo, created 0700 when missing and checked to be ours.
// Throws DisplayError.
std::filesystem::path data_folder();

// The system's temporary folder ($TMPDIR, else /tmp), where earlier versions
// kept their files. Nothing is created or checked.
std::filesystem::path shared_temp_folder();

// This process's working folder, made on first use and the same afterwards.
// Safe from any thread. Throws DisplayError when it cannot be made.
const std::filesystem::path& working_folder();

// Removes the working folder with everything in it, if it was made. Called
// once as the program ends; failures are ignored.
void remove_working_folder() noexcept;

}  // namespace tabrivo::user_files
