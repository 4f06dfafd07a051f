// The user-facing texts of the mapping-template file, in one place. The pages
// do not show save failures today, but the texts must still tell the user
// what went wrong if a page ever does.
#pragma once

#include <string_view>

namespace tabrivo::templates::texts {

inline constexpr std::string_view kRecordsUnreadable =
    "保存默认设置失败：列设置或参数设置的格式不正确";
// {} is the template file's path.
inline constexpr std::string_view kFileNotObject =
    "保存默认设置失败：模板文件内容不是有效的设置，请修复或删除文件 {}";
inline constexpr std::string_view kFileUnreadable = "保存默认设置失败：无法读取模板文件 {}";
inline constexpr std::string_view kFileUnwritable = "保存默认设置失败：无法写入模板文件 {}";
// {} is why the file was refused, naming it.
inline constexpr std::string_view kFileRefused = "保存默认设置失败：{}";
// {0} the file, {1} the limit in MiB. Said for the saved mappings and the
// remembered layouts alike, on reading and on saving.
inline constexpr std::string_view kJsonFileTooLarge =
    "文件 {0} 过大（超过 {1} MiB），不是本程序保存的设置文件，已停止读取。请删除或移走它后重试";
inline constexpr std::string_view kBackupFailed =
    "保存默认设置失败：模板文件已损坏且无法备份，未做修改 {}";

}  // namespace tabrivo::templates::texts
