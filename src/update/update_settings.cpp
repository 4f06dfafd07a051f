#include "update/update_settings.h"

#include <cstdlib>

namespace tabrivo::update {

std::string_view built_in_base_address() noexcept { return TABRIVO_UPDATE_BASE_ADDRESS; }

UpdateSettings UpdateSettings::from_environment() {
  UpdateSettings settings;
  const char* override_address = std::getenv("TABRIVO_UPDATE_URL");
  settings.base_address = override_address != nullptr && *override_address != '\0'
                              ? std::string(override_address)
                              : std::string(built_in_base_address());
  return settings;
}

}  // namespace tabrivo::update
