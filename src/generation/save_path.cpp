/*
 * Turns a requested save path into a file path, appending the default name when the request is a
 * folder and returning an empty request unchanged.
 */
#include "generation/save_path.h"

#include <filesystem>
#include <system_error>

#include "common/path_text.h"

namespace tabrivo::generation {

std::string save_path_of(std::string_view requested) {
  if (requested.empty()) return std::string(requested);
  const bool ends_in_separator = requested.back() == '/' || requested.back() == '\\';
  const std::filesystem::path path = common::path_from_utf8(requested);
  std::error_code error;
  // With an error code, is_directory returns false instead of throwing, so a path that cannot be
  // examined counts as a file name.
  if (!ends_in_separator && !std::filesystem::is_directory(path, error)) return std::string(requested);
  return common::utf8_of(path / common::path_from_utf8(kDefaultOutputName));
}

}  // namespace tabrivo::generation
