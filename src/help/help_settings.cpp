#include "help/help_settings.h"

#include <cstdlib>
#include <system_error>

namespace tabrivo::help {

HelpSettings HelpSettings::from_environment() {
  HelpSettings settings;
  std::error_code error;
  settings.temp_folder = std::filesystem::temp_directory_path(error);
  if (error) {
    // TMPDIR names no folder: keep it, so the call fails to create the file
    // there instead of writing somewhere the user did not choose.
    const char* tmpdir = std::getenv("TMPDIR");
    settings.temp_folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  }
  settings.temp_folder = std::filesystem::absolute(settings.temp_folder, error);
  const char* viewer = std::getenv("TABRIVO_HELP_VIEWER");
  settings.viewer = viewer != nullptr && *viewer != '\0' ? viewer : TABRIVO_HELP_VIEWER;
  return settings;
}

}  // namespace tabrivo::help
