// The rejection texts of open_file, kept in one place. The Home page does
// not show them; they reach the log and script callers.
#pragma once

#include <string_view>

namespace tabrivo::help::texts {

inline constexpr std::string_view kCreateFailed = "Failed to create temporary file";
inline constexpr std::string_view kWriteFailed = "Failed to write CHM file to temporary file";
// Followed by the viewer program's name.
inline constexpr std::string_view kExecuteFailedPrefix = "Failed to execute ";

}  // namespace tabrivo::help::texts
