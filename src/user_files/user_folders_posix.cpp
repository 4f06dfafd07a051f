#include "user_files/user_folders.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "common/display_error.h"
#include "common/log.h"
#include "user_files/new_working_folder.h"
#include "user_files/owned_paths.h"
#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

std::optional<std::filesystem::path> absolute_setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The base the working folder is made in: XDG_RUNTIME_DIR only when it is
// really ours (the session manager makes it 0700), else the temporary folder,
// where mkdtemp's random name and mode 0700 keep others out.
std::filesystem::path working_folder_base() {
  if (auto runtime = absolute_setting("XDG_RUNTIME_DIR")) {
    try {
      check_private_folder(*runtime);
      return *runtime;
    } catch (const common::DisplayError& error) {
      common::log_warning(fmt::format("XDG_RUNTIME_DIR not used: {}", error.detail()));
    }
  }
  return shared_temp_folder();
}

}  // namespace

std::filesystem::path data_home() {
  if (auto data = absolute_setting("XDG_DATA_HOME")) return *data;
  if (auto home = absolute_setting("HOME")) return *home / ".local" / "share";
  throw common::DisplayError(std::string(texts::kNoDataFolder), "neither XDG_DATA_HOME nor HOME");
}

std::filesystem::path data_folder() {
  std::filesystem::path folder = data_home() / kProgramFolderName;
  make_private_folder(folder);
  return folder;
}

std::filesystem::path shared_temp_folder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    // TMPDIR names no folder: keep it, so creating files there fails with
    // its name instead of writing somewhere the user did not choose.
    const char* tmpdir = std::getenv("TMPDIR");
    folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  }
  return std::filesystem::absolute(folder, error);
}

std::filesystem::path new_working_folder() {
  std::string pattern = (working_folder_base() / "tabrivo-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kNoWorkingFolder), pattern),
                               fmt::format("mkdtemp {}: {}", pattern, std::strerror(errno)));
  }
  return std::filesystem::path(pattern);
}

}  // namespace tabrivo::user_files
