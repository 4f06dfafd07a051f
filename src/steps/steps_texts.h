// User-facing texts of the sheet steps. {0} is the member path
// (steps[2].pattern); row numbers count from 1 over the whole sheet.
#pragma once

#include <string_view>

namespace tabrivo::steps::texts {

// Reading a step list.
inline constexpr std::string_view kMustBeList = "必须是列表";
inline constexpr std::string_view kTooManySteps = "最多只能有 {} 步";
inline constexpr std::string_view kMustBeObject = "必须是对象";
inline constexpr std::string_view kMissing = "缺少此项";
inline constexpr std::string_view kUnknownMember = "不是可用的设置项";
inline constexpr std::string_view kUnknownOp =
    "必须是 fillDown、splitByDirection、splitCodeName、splitVoucher、keepRows、dropRows、constant 或 period";
inline constexpr std::string_view kMustBeColumn = "必须是不小于 0 的列号";
inline constexpr std::string_view kMustBeColumnList = "必须是至少有一个列号的列表";
inline constexpr std::string_view kMustBeText = "必须是文本";
inline constexpr std::string_view kMustBeTextList = "必须是至少有一项的文本列表";
inline constexpr std::string_view kTextTooLong = "不能超过 {} 个字符";
inline constexpr std::string_view kTooManyTexts = "最多只能有 {} 项";
inline constexpr std::string_view kMustBeFields = "必须是 {} 个目标字段";
inline constexpr std::string_view kNotAField = "中的“{}”不是此表类型的字段";
inline constexpr std::string_view kFieldTwice = "中的“{}”已由前面的步骤生成";
inline constexpr std::string_view kOneMatch = "必须且只能写 equals、empty、pattern 中的一项";
inline constexpr std::string_view kMustBeBoolean = "必须是 true 或 false";
inline constexpr std::string_view kBadPattern = "不是有效的正则表达式：{}";
inline constexpr std::string_view kColumnOutOfRange = "第 {} 列不存在（表格只有 {} 列，列号从 0 开始）";
// Where a step's problem is shown: {0} member path, {1} the problem.
inline constexpr std::string_view kStepProblem = "“{0}”{1}";

// Applying the steps. {0} the row, {1} the column (numbered from 0 as in the
// steps), {2} the cell text.
inline constexpr std::string_view kUnknownDirection =
    "第 {0} 行第 {1} 列的方向“{2}”既不是借方也不是贷方（{3}）";
inline constexpr std::string_view kDirectionWords = "借方：{0}；贷方：{1}";
inline constexpr std::string_view kBadPeriod =
    "第 {0} 行第 {1} 列的期间“{2}”无法识别，应为“2019.1”“2019年1期”“2019-01”或“1期”";
inline constexpr std::string_view kAmbiguousPeriod =
    "第 {0} 行第 {1} 列的期间是数字 {2}，无法区分 1 月和 10 月，且该行没有记账时间；"
    "请把该列改为文本格式后重新导出";
inline constexpr std::string_view kPeriodWithoutYear =
    "第 {0} 行第 {1} 列的期间“{2}”没有年份，且没有设置年份";

// A step refused on a mapping page, where steps are numbered from 1 in the
// 数据整理 panel: {0} its number, {1} its name there, {2} the member inside
// the step ("columns[1]", empty for the step itself), {3} the problem.
inline constexpr std::string_view kPageStepProblem = "数据整理第 {0} 步“{1}”{2}{3}";
inline constexpr std::string_view kPageStepMember = "的“{0}”";

// Each op as the 数据整理 panel names it.
struct OpName {
  std::string_view op;
  std::string_view name;
};
inline constexpr OpName kOpNames[] = {
    {"fillDown", "向下填充"},        {"splitByDirection", "按方向拆分金额"},
    {"splitCodeName", "拆分科目编码与名称"}, {"splitVoucher", "拆分凭证字号"},
    {"keepRows", "保留行"},          {"dropRows", "删除行"},
    {"constant", "固定值"},          {"period", "会计期间"},
};

}  // namespace tabrivo::steps::texts
