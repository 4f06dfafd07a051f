// std::fopen for a std::filesystem::path: on Windows the path is UTF-16 and
// goes to _wfopen, so Chinese file names open; elsewhere it is std::fopen.
#pragma once

#include <cstdio>
#include <filesystem>

namespace tabrivo::common {

// `mode` as for std::fopen ("rb", "wb"). Null with errno set on failure.
std::FILE* open_c_file(const std::filesystem::path& path, const char* mode);

}  // namespace tabrivo::common
