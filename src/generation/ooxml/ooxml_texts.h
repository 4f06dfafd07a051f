// User-facing texts of the package layer, in one place.
#pragma once

#include <string_view>

namespace tabrivo::generation::ooxml {

inline constexpr std::string_view kReadFailedText = "读取工作簿失败：文件已损坏或不是有效的 .xlsx 文件。";
inline constexpr std::string_view kSaveFailedText = "保存文件失败，请确认保存位置可以写入，且文件没有被其他程序打开。";

}  // namespace tabrivo::generation::ooxml
