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

// A file name's bytes as a text to show: unchanged when they are UTF-8, else
// decoded as GB18030 (names unpacked from archives made on Chinese Windows)
// where that decodes, else with each byte that is no UTF-8 shown as U+FFFD.
// Always valid UTF-8.
std::string display_name(std::string_view bytes);

}  // namespace tabrivo::common
