// The rejection texts of open_file, kept in one place. The Home page does
// not show them; they reach the log and script callers.
#pragma once

#include <string_view>

namespace tabrivo::help::texts {

inline constexpr std::string_view kCreateFailed = "Failed to create temporary file";
inline constexpr std::string_view kWriteFailed = "Failed to write CHM file to temporary file";
// {0} the viewer program, {1} its exit status.
inline constexpr std::string_view kViewerFailed =
    "帮助查看器 {0} 未能显示帮助文件（退出状态 {1}），请确认已安装该程序";
// Followed by the viewer program's name.
inline constexpr std::string_view kExecuteFailedPrefix = "Failed to execute ";

}  // namespace tabrivo::help::texts
