// The user-facing texts of the layout memory. Remembering happens on every
// confirmation and its failure is only logged (the confirmation stands), but
// the texts must still tell the user what went wrong wherever one is shown.
#pragma once

#include <string_view>

namespace tabrivo::templates::texts {

// {} is the layout file's path.
inline constexpr std::string_view kLayoutFileNotObject =
    "记住映射设置失败：格式记录文件内容不是有效的设置，请修复或删除文件 {}";
inline constexpr std::string_view kLayoutFileUnreadable = "记住映射设置失败：无法读取格式记录文件 {}";
inline constexpr std::string_view kLayoutFileUnwritable = "记住映射设置失败：无法写入格式记录文件 {}";
// {} is why the file was refused, naming it.
inline constexpr std::string_view kLayoutFileRefused = "记住映射设置失败：{}";
inline constexpr std::string_view kLayoutBackupFailed =
    "记住映射设置失败：格式记录文件已损坏且无法备份，未做修改 {}";

}  // namespace tabrivo::templates::texts
