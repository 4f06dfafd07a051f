// User-facing texts of the sheet cache. Placeholders in braces are filled
// with fmt.
#pragma once

#include <string_view>

namespace tabrivo::sheets::texts {

inline constexpr std::string_view kSheetClosed = "表格已关闭，请重新打开该文件。";
// {0} the file name, {1} the sheet, {2} the limit in MB.
inline constexpr std::string_view kCacheFull =
    "文件“{0}”的工作表“{1}”无法打开：已打开的表格合计超过 {2} MB。"
    "请先完成或关闭其他文件的对应关系设置，再重新打开该文件。";

}  // namespace tabrivo::sheets::texts
