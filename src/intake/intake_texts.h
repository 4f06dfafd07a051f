// The user-facing texts of source intake, byte for byte as the pages show them.
#pragma once

#include <string_view>

namespace tabrivo::intake::texts {

inline constexpr std::string_view kWorkbookOpenInFolder = "该文件夹下有excel文件处于打开状态,请关闭后重试.";
inline constexpr std::string_view kNoReadableFile = "没有可读取的文件";
// The readers' own technical texts, shown to the user as they are.
inline constexpr std::string_view kFailedToOpenXlsx = "Failed to open .xlsx file";
inline constexpr std::string_view kFailedToOpenXls = "Failed to open .xls file";

}  // namespace tabrivo::intake::texts
