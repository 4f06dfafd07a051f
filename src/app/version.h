// The program's identity; the update check compares kVersion.
#pragma once

#include <string_view>

namespace tabrivo::app {

inline constexpr std::string_view kProductName = "Tabrivo";
inline constexpr std::string_view kVersion = "0.1.9";
// Reverse-domain identifier; the per-user application data folder is named after it.
inline constexpr std::string_view kApplicationId = "com.tabrivo.desktop";

}  // namespace tabrivo::app
