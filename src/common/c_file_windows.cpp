#include "common/c_file.h"

#include <string>

namespace tabrivo::common {

std::FILE* open_c_file(const std::filesystem::path& path, const char* mode) {
  // The mode is ASCII ("rb"): widened character by character.
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(path.c_str(), wide_mode.c_str());
}

}  // namespace tabrivo::common
