/*
 * Converts through char8_t strings, which std::filesystem defines as UTF-8, so neither direction
 * uses the narrow encoding.
 */
#include "common/path_text.h"

namespace tabrivo::common {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tabrivo::common
