// User-facing texts of the recognition: the reasons shown beside each
// column's field and the messages of the mapping pages. Placeholders in
// braces are filled with fmt.
#pragma once

#include <string_view>

namespace tabrivo::recognition::texts {

// Why a column got its field. {0} the header text (a group label and the
// label below it joined with "/").
inline constexpr std::string_view kWhyHeader = "表头“{0}”";
inline constexpr std::string_view kWhyPartner = "“{0}”右侧的空表头";
inline constexpr std::string_view kWhyDirections = "内容为借/贷";
inline constexpr std::string_view kWhyDates = "内容为日期";
inline constexpr std::string_view kWhyCodes = "内容为科目编码";
// {0} the header text, {1} the field another column took.
inline constexpr std::string_view kWhyTaken = "表头“{0}”：{1}已由更匹配的列对应";
inline constexpr std::string_view kWhyNoField = "表头“{0}”不对应本页字段";
inline constexpr std::string_view kWhyEmptyHeader = "表头为空";
inline constexpr std::string_view kWhyBeyondWidth = "超出识别范围的列";
inline constexpr std::string_view kWhyNoHeader = "未找到表头";

// Messages. The first two are the pages' own texts for a failed recognition;
// the style is blamed only when the headers read as another style's.
inline constexpr std::string_view kBalanceHeaderFailed =
    "自动设置表头失败，请确认样式是否正确后，根据具体情况选择对应内容";
inline constexpr std::string_view kHeaderFailed = "自动设置表头失败，请根据具体情况选择对应内容";
// {0} the fields not found, joined with "、".
inline constexpr std::string_view kFieldsNotFound = "（未找到：{0}）";
// {0} the balance style the headers read as.
inline constexpr std::string_view kStyleSuggested = "（表头更像“{0}”样式）";
inline constexpr std::string_view kFieldJoin = "、";
// {0} the rows looked at.
inline constexpr std::string_view kNoHeaderFound =
    "未能在前{0}行中找到表头，请根据具体情况选择对应内容";
inline constexpr std::string_view kNoCodeRows =
    "表头下方没有以四位数字开头的科目编号，请手动设置剔除前后多少行";
// {0} the columns recognised, {1} the sheet's columns.
inline constexpr std::string_view kTooWide = "表格共{1}列，只识别了前{0}列，其余各列设为“不适用”";
inline constexpr std::string_view kNoCodeInTail =
    "表格末尾{0}行内没有科目编号，请手动设置剔除后多少行";
// {0} the count of columns marked unsure.
inline constexpr std::string_view kUnsureColumns = "有{0}列的对应把握不大，已标出，请核对";

}  // namespace tabrivo::recognition::texts

namespace tabrivo::recognition::texts {

// Why a step is proposed. {0} a column's header (or 第N列), {1} a count.
inline constexpr std::string_view kWhyFillDown =
    "{0}只在每张凭证的第一行填写，后续{1}行为空：向下填充";
inline constexpr std::string_view kWhyPeriod = "“{0}”列是会计期间（如“{1}”），拆为会计年和会计月";
inline constexpr std::string_view kWhyAmbiguousPeriod =
    "“{0}”列是会计期间，但有数字“{1}”无法区分 1 月和 10 月，且没有记账时间列，请核对";
inline constexpr std::string_view kWhySplitVoucher = "“{0}”列是凭证字号（如“{1}”），拆为凭证种类和凭证编号";
inline constexpr std::string_view kWhySplitCodeName = "“{0}”列的编码和名称在同一格（如“{1}”），拆为{2}和{3}";
inline constexpr std::string_view kWhySplitByDirection =
    "“{0}”列是不带符号的金额、“{1}”列是借/贷方向：按方向拆为借方发生额和贷方发生额";
inline constexpr std::string_view kWhyOddDirection = "；方向列有“{0}”，既不是借也不是贷，请核对";
inline constexpr std::string_view kWhyDropTotals = "“{0}”列有{1}行合计、累计或余额行（{2}）：删除这些行";
inline constexpr std::string_view kWhyStepColumn = "由数据整理步骤拆分";
inline constexpr std::string_view kColumnJoin = "、";
// A sheet read in another balance style. {0} the style, {1} the fields it
// still cannot give.
inline constexpr std::string_view kStyleProposed = "该表更像“{0}”样式";
inline constexpr std::string_view kStyleCannotGive = "，表中没有：{1}";
inline constexpr std::string_view kHeaderOnly = "该表只有表头，没有数据行";

}  // namespace tabrivo::recognition::texts

namespace tabrivo::recognition::texts {

// What a conversion cannot go on with unseen. {0} the column (1-based),
// {1} the field, {2} why.
inline constexpr std::string_view kSettleColumn = "第{0}列识别为“{1}”但把握不大（{2}），请确认或改选对应字段";
// {0} the field.
inline constexpr std::string_view kSettleMissing = "未找到“{0}”对应的列，请指定对应的列";
// {0} the proposed style, {1} the style asked for.
inline constexpr std::string_view kSettleStyle = "表头更像“{0}”样式而不是“{1}”，请确认余额表样式";
// {0} why the chart is not told.
inline constexpr std::string_view kSettlePreset =
    "表中没有借贷方向列，从科目编号和名称看不出所用的科目表（{0}），请选择科目借贷方向的来源（direction_preset）";
// {0} the step's name, {1} why it is unsure.
inline constexpr std::string_view kSettleStep = "数据整理“{0}”：{1}";

}  // namespace tabrivo::recognition::texts
