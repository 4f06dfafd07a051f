// The help file carried inside the program: a compiled HTML Help (CHM)
// file, compiled and embedded at build time.
#pragma once

#include <string_view>

namespace tabrivo::help {

// The whole file; lives as long as the program.
std::string_view embedded_help_file();

}  // namespace tabrivo::help
