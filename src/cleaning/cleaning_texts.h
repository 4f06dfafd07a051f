// The user-facing texts of the cleanings, in one place. The mapping pages
// show them unchanged in their error messages.
#pragma once

#include <string_view>

namespace tabrivo::cleaning::texts {

// Grid (`data`)
inline constexpr std::string_view kGridEmpty = "表格数据为空，没有可处理的行";
inline constexpr std::string_view kGridRowNotArray = "表格数据第 {} 行不是一行单元格";
inline constexpr std::string_view kGridRowTooShort = "表格数据第 {} 行只有 {} 个单元格，少于第 1 行的 {} 个";

// Column mapping (`columns`)
inline constexpr std::string_view kColumnsItemNotObject = "列对应关系第 {} 项不是对象";
inline constexpr std::string_view kColumnsKeyMissing = "列对应关系第 {} 项缺少“{}”";
inline constexpr std::string_view kColumnsKeyWrongType = "列对应关系第 {} 项的“{}”应为{}";
inline constexpr std::string_view kColumnsDroppedUnknown =
    "列对应关系第 {} 项要剔除第 {} 列，但表格没有这一列或已剔除";
inline constexpr std::string_view kColumnsCountMismatch =
    "列对应关系保留了 {} 列，表格剔除后却有 {} 列，无法对应";
inline constexpr std::string_view kColumnsEmptyTitle = "表格第 {} 列没有选择目标字段";
inline constexpr std::string_view kColumnsDuplicateTitle = "目标字段“{}”同时对应了第 {} 列和第 {} 列";
inline constexpr std::string_view kColumnsNoAccountCode = "没有任何一列对应到“科目编号”";

// Parameters (`clearing`)
inline constexpr std::string_view kClearingKeyMissing = "参数设置缺少“{}”";
inline constexpr std::string_view kClearingKeyWrongType = "参数设置中的“{}”应为{}";

// Borrowing rows of the direction table
inline constexpr std::string_view kBorrowingItemNotObject = "借贷方向表第 {} 项不是对象";
inline constexpr std::string_view kBorrowingKeyMissing = "借贷方向表第 {} 项缺少“{}”";
inline constexpr std::string_view kBorrowingKeyWrongType = "借贷方向表第 {} 项的“{}”应为{}";

// JSON type names used in the texts above
inline constexpr std::string_view kTypeText = "文本";
inline constexpr std::string_view kTypeNonNegativeInteger = "不小于 0 的整数";
inline constexpr std::string_view kTypeInteger32 = "整数";
inline constexpr std::string_view kTypeInteger64OrNull = "整数或 null";
inline constexpr std::string_view kTypeNonNegativeIntegerOrNull = "不小于 0 的整数或 null";

// Keywords
inline constexpr std::string_view kKeywordsInvalid =
    "关键字“{}”不是有效的匹配表达式，请检查其中的括号等特殊符号";

// A column a cleaning needs but the mapping lacks; {} is the sheet type.
inline constexpr std::string_view kColumnMissing = "{}缺少“{}”列，请设置对应关系后重试";

// A voucher with more lines than a line number can count.
inline constexpr std::string_view kVoucherTooLong = "凭证编号“{}”的分录超过 2147483647 行，无法编号";

}  // namespace tabrivo::cleaning::texts
