/*
 * Gathers the help settings from the process environment, with a built-in viewer as fallback.
 */
#include "help/help_settings.h"

#include <cstdlib>

#include "user_files/user_folders.h"

namespace tabrivo::help {

HelpSettings HelpSettings::from_environment() {
  HelpSettings settings;
  settings.working_folder = user_files::working_folder();
  const char* viewer = std::getenv("TABRIVO_HELP_VIEWER");
  // getenv returns null for an unset variable, so that test precedes the dereference.
  settings.viewer = viewer != nullptr && *viewer != '\0' ? viewer : TABRIVO_HELP_VIEWER;
  return settings;
}

}  // namespace tabrivo::help
