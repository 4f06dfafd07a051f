// User-facing texts of the mapping rules: the texts the mapping pages show.
#pragma once

#include <string_view>

namespace tabrivo::mapping::texts {

// Confirm checks of the mapping pages.
inline constexpr std::string_view kColumnWithoutField = "请将表格表头选择完整，不能为空";
inline constexpr std::string_view kMissingRequiredHead = "表头必须包含：";
inline constexpr std::string_view kMissingRequiredJoin = "、";
inline constexpr std::string_view kRepeatedField = "存在除‘不适用’之外的多个相同表头, 请重新选择";
inline constexpr std::string_view kFieldNotInList = "表头存在非选择内容！";

// Derived cells.
inline constexpr std::string_view kNoDirection = "科目余额表中无借贷方向，请自定义科目借贷方向，并勾选";
inline constexpr std::string_view kBadPostingDate = "记账时间格式错误，必须为‘yyyy-mm-dd’或‘mm-dd’格式";
inline constexpr std::string_view kJournalNeedsDate = "表头必须包含‘记账时间’或‘会计月’";
inline constexpr std::string_view kDetailNeedsDate = "表头必须包含‘记账时间’或‘会计年’、‘会计月’";
inline constexpr std::string_view kDefaultVoucherType = "记账凭证";

// A refused check as one line: {0} the column number, {1} its field; joined
// with kColumnJoin and put in brackets after the check's message.
inline constexpr std::string_view kMarkedColumn = "第{0}列“{1}”";
inline constexpr std::string_view kColumnJoin = "、";
inline constexpr std::string_view kMarkedColumns = "（{0}）";

}  // namespace tabrivo::mapping::texts
