// The user-facing texts of source intake, byte for byte as the pages show them.
#pragma once

#include <string>
#include <string_view>

#include "intake/read_failure.h"

namespace tabrivo::intake::texts {

inline constexpr std::string_view kNoReadableFile = "没有可读取的文件";
// {workbook file name}: an owner file beside it says it is open elsewhere.
inline constexpr std::string_view kWorkbookOpenElsewhere = "{} 正在被其他程序打开，请保存并关闭后重试。";
// {file name} {cause}
inline constexpr std::string_view kFileCannotOpen = "{} 无法打开：{}。";
// {} the name as it reads (decoded as GB18030 where it decodes).
inline constexpr std::string_view kNameNotUtf8 =
    "{} 无法打开：文件名不是有效的 UTF-8 文本（常见于解压 GBK 编码的压缩包），请把文件改名后重试。";
// {file name} {sheet name} {cause}
inline constexpr std::string_view kSheetCannotRead = "{} 的工作表“{}”无法读取：{}。";
// {file name} {sheet name}
inline constexpr std::string_view kSheetMissing = "{} 中没有名为“{}”的工作表，请重新读取文件夹。";

// The short Chinese name of a cause ("文件已损坏").
std::string_view cause_text(FailureCause cause) noexcept;

// The reason a folder scan lists beside a file that does not open.
std::string scan_reason(std::string_view file_name, const ReadFailure& failure);
// The read_excel_error texts. The technical cause is added in brackets
// where it helps the user or support act (damage, size, format); file
// system causes are told in words only.
std::string open_failure(std::string_view file_name, const ReadFailure& failure);
std::string sheet_failure(std::string_view file_name, std::string_view sheet, const ReadFailure& failure);

}  // namespace tabrivo::intake::texts
