// Paths and UTF-8 texts. Paths arrive from the pages and the job files as
// UTF-8 and go back into messages and JSON as UTF-8, whatever the platform's
// narrow encoding is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tabrivo::common {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_of(const std::filesystem::path& path);

}  // namespace tabrivo::common
