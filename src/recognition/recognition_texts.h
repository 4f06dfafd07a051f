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
