#include "app/platform/app_folders.h"

#include <cstdlib>

namespace tabrivo::app {

std::filesystem::path application_data_folder(std::string_view application_id) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG path is invalid by the base-directory rules and is ignored.
  if (data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
    return std::filesystem::path(data_home) / application_id;
  }
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home != nullptr && *home != '\0'
                                         ? std::filesystem::path(home)
                                         : std::filesystem::temp_directory_path();
  return base / ".local" / "share" / application_id;
}

}  // namespace tabrivo::app
