// The user-facing texts of the per-user folders and files, in one place.
// Every {} is the path concerned.
#pragma once

#include <string_view>

namespace tabrivo::user_files::texts {

inline constexpr std::string_view kNotOwned = "已拒绝使用 {}：它属于其他用户";
inline constexpr std::string_view kSymbolicLink = "已拒绝使用 {}：它是符号链接";
inline constexpr std::string_view kNotAFolder = "已拒绝使用 {}：它不是文件夹";
inline constexpr std::string_view kNotAFile = "已拒绝使用 {}：它不是普通文件";
inline constexpr std::string_view kTooLarge = "已拒绝使用 {}：文件过大（超过 256 MiB），请删除或移走它后重试";
inline constexpr std::string_view kOpenToOthers = "已拒绝使用 {}：其他用户可以写入该文件夹";
inline constexpr std::string_view kCreateFolderFailed = "无法创建文件夹 {}";
inline constexpr std::string_view kNoDataFolder =
    "找不到用户数据文件夹：请设置 HOME 或 XDG_DATA_HOME 环境变量";
inline constexpr std::string_view kNoLocalAppData =
    "找不到用户数据文件夹：请检查 LOCALAPPDATA 环境变量";
inline constexpr std::string_view kNoWorkingFolder = "无法创建临时工作文件夹 {}";

}  // namespace tabrivo::user_files::texts
