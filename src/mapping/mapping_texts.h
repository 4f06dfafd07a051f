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
// Journal lines without date or voucher number. {0} the count.
inline constexpr std::string_view kAskFillDown = "{0}行没有日期或凭证号，是否向下填充？";
inline constexpr std::string_view kNoDirection = "科目余额表中无借贷方向，请自定义科目借贷方向，并勾选";
inline constexpr std::string_view kBadPostingDate = "记账时间格式错误，必须为‘yyyy-mm-dd’或‘mm-dd’格式";
inline constexpr std::string_view kJournalNeedsDate = "表头必须包含‘记账时间’或‘会计月’";
inline constexpr std::string_view kDetailNeedsDate = "表头必须包含‘记账时间’或‘会计年’、‘会计月’";
inline constexpr std::string_view kDefaultVoucherType = "记账凭证";

// Direction presets and prefix overrides. {0} names the member
// ("direction_overrides[2].prefix"), {1} the problem below.
inline constexpr std::string_view kBadDirectionRule = "科目借贷方向设置有误：“{0}”{1}";
inline constexpr std::string_view kMustBePreset = "必须是“firstDigit”、“enterprise”或“smallEnterprise”";
inline constexpr std::string_view kMustBeOverrideList = "必须是列表";
inline constexpr std::string_view kTooManyOverrides = "不能超过 {} 项";
inline constexpr std::string_view kMustBeOverride = "必须是含“prefix”和“direction”的对象";
inline constexpr std::string_view kUnknownOverrideMember = "不是前缀设置可用的项（只有“prefix”和“direction”）";
inline constexpr std::string_view kMustBePrefix = "必须是非空的科目编号前缀";
inline constexpr std::string_view kPrefixTooLong = "不能超过 {} 个字节";
inline constexpr std::string_view kMustBeSide = "必须是“借”或“贷”";
inline constexpr std::string_view kPrefixRepeated = "与前面的前缀重复";

// A refused check as one line: {0} the column number, {1} its field; joined
// with kColumnJoin and put in brackets after the check's message.
inline constexpr std::string_view kMarkedColumn = "第{0}列“{1}”";
inline constexpr std::string_view kColumnJoin = "、";
inline constexpr std::string_view kMarkedColumns = "（{0}）";

}  // namespace tabrivo::mapping::texts
