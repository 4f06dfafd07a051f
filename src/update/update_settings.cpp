/*
 * Takes each address from its environment variable at the time of the call, or from the build's
 * macro when the variable is unset or empty.
 */
#include "update/update_settings.h"

#include <cstdlib>

namespace tabrivo::update {
namespace {

std::string setting(const char* variable, std::string_view built_in) {
  const char* value = std::getenv(variable);
  // The null test must come first, since getenv returns null for an unset variable.
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(built_in);
}

}  // namespace

std::string_view built_in_base_address() noexcept { return TABRIVO_UPDATE_SERVER; }

UpdateSettings UpdateSettings::from_environment() {
  UpdateSettings settings;
  settings.base_address = setting("TABRIVO_UPDATE_URL", built_in_base_address());
  return settings;
}

ProductPages ProductPages::from_environment() {
  return {setting("TABRIVO_DOWNLOAD_PAGE_URL", TABRIVO_DOWNLOAD_PAGE_URL),
          setting("TABRIVO_VIDEO_TUTORIAL_URL", TABRIVO_VIDEO_TUTORIAL_URL)};
}

}  // namespace tabrivo::update
