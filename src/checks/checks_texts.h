// The Chinese texts of the checks: titles, findings and the example amounts.
// Findings are fmt patterns.
#pragma once

#include <string_view>

namespace tabrivo::checks::texts {

// Titles take no arguments. Patterns are passed through fmt::runtime where they are used, so the
// compiler does not match placeholders with arguments: one placeholder too many throws when the
// finding is built, and swapped arguments of the same type go unnoticed. Change a pattern together
// with its call.
inline constexpr std::string_view kEmptyTablesTitle = "表格不为空";
inline constexpr std::string_view kEmptyTablesPass = "每个选定的表格都读到了数据行";
inline constexpr std::string_view kEmptyTablesFail = "{}个表格清洗后没有任何数据行";
inline constexpr std::string_view kEmptyTableExample = "工作表共{}行，全部被剔除";

inline constexpr std::string_view kFieldsTitle = "写入的值符合导入格式";
// The number counts every cell examined under a rule, not rows: 10 rows with 4 ruled columns give
// 40.
inline constexpr std::string_view kFieldsPass = "{}个值都符合导入格式（会计年、会计月、记账时间、凭证编号、科目编号、金额）";
// {0} the cells, {1} per field: kFieldsCount joined.
inline constexpr std::string_view kFieldsFail = "{0}个值不符合导入格式，已标红为“数据错误”：{1}";
// The field name, then its count, as in "会计月3个". Several are joined with kListJoin into {1} of
// kFieldsFail: "会计年2个、会计月3个".
inline constexpr std::string_view kFieldsCount = "{}{}个";
// Used when no ruled cell was visited at all, so that an empty run does not read as a pass.
inline constexpr std::string_view kFieldsNone = "没有写入的数据，未核对";
// {0} the field, {1} the value, {2} what the field takes.
inline constexpr std::string_view kFieldsExample = "{0}：{1}（应为{2}）";
// Stands in for a missing cell and for an empty text, which would otherwise leave nothing to see
// after the colon of kFieldsExample.
inline constexpr std::string_view kFieldEmpty = "（空）";

inline constexpr std::string_view kTotalRowsTitle = "表内合计行与读入金额一致";
inline constexpr std::string_view kTotalRowsPass = "{}个表格的合计行与转换的发生额一致";
inline constexpr std::string_view kTotalRowsNone = "表格中没有合计行，未核对";
inline constexpr std::string_view kTotalRowsFail = "{}个表格的合计行与转换的发生额不一致";
// Four amounts in two pairs: debit and credit of the total row, then debit and credit of the
// conversion.
inline constexpr std::string_view kTotalRowsExample = "合计行 借{} 贷{}，转换 借{} 贷{}";

inline constexpr std::string_view kVoucherTitle = "凭证借贷平衡";
inline constexpr std::string_view kVoucherPass = "{}张凭证借贷相等";
// The unequal vouchers come first, the total in brackets second.
inline constexpr std::string_view kVoucherFail = "{}张凭证借贷不相等（共{}张）";
inline constexpr std::string_view kVoucherNone = "序时账没有凭证，未核对";
// Month, voucher kind, voucher number, debit, credit and difference, in that order.
inline constexpr std::string_view kVoucherExample = "{}月 {} {}号：借{} 贷{}，差{}";

// With amounts 100 + 50 - 30 = 120. A credit balance fits the same formula only as a negative
// number: -100 + 30 - 50 = -120.
inline constexpr std::string_view kRollForwardTitle = "科目余额勾稽（期初+借方-贷方=期末）";
inline constexpr std::string_view kRollForwardPass = "{}个科目的期初、发生额与期末相符";
inline constexpr std::string_view kRollForwardFail = "{}个科目不平衡（校对列将显示“不平衡”）";
// Also the not-checked reason of check_directions when the balance table has no rows, hence the
// name without a check's prefix.
inline constexpr std::string_view kBalanceNoAccounts = "科目余额表没有科目，未核对";
// The first four amounts follow the order of the formula in the title; the difference comes last.
inline constexpr std::string_view kRollForwardExample = "期初{} 借{} 贷{} 期末{}，差{}";

inline constexpr std::string_view kHierarchyTitle = "上级科目等于下级科目之和";
inline constexpr std::string_view kHierarchyPass = "{}个上级科目与其下级科目之和相等";
inline constexpr std::string_view kHierarchyNone = "科目编码中没有上下级关系，未核对";
inline constexpr std::string_view kHierarchyFail = "{}个上级科目与其下级科目之和不等";
// The account's own amount stands before the sum of its children.
inline constexpr std::string_view kHierarchyExample = "{}：本科目{}，下级合计{}";

inline constexpr std::string_view kTrialTitle = "试算平衡";
inline constexpr std::string_view kTrialPass = "一级科目期初、发生额、期末借贷合计相等";
inline constexpr std::string_view kTrialFail = "一级科目的借贷合计不相等";
inline constexpr std::string_view kTrialExample = "{}：借{} 贷{}";

inline constexpr std::string_view kDirectionsTitle = "借贷方向与科目表一致";
// {0} the accounts compared, {1} the chart, {2} which accounts told the chart.
inline constexpr std::string_view kDirectionsPass = "{0}个科目的借贷方向符合{1}（{2}）";
// Numbered placeholders are needed because the chart's title {1} appears twice, and fmt does not
// allow numbered and plain placeholders in one pattern.
inline constexpr std::string_view kDirectionsWarn =
    "{0}个科目的借贷方向与{1}不符，期初数、期末数的正负号可能相反（{2}）；方向由预设生成时，改用预设“{1}”即可一致";
// The placeholder takes the whole reason of the chart guess, used when the guess falls back to the
// FirstDigit preset.
inline constexpr std::string_view kDirectionsNoChart = "{}，未核对";
// For a table that has rows, none of which has both an expected side and a side of 借 or 贷.
inline constexpr std::string_view kDirectionsNone = "科目余额表没有可核对的借贷方向，未核对";
// {0} the account's name, {1} its side, {2} the chart's.
inline constexpr std::string_view kDirectionsExample = "{0}：方向{1}，科目表中为{2}";

inline constexpr std::string_view kJournalCodesTitle = "序时账科目在科目余额表中";
inline constexpr std::string_view kJournalCodesPass = "序时账的{}个科目编号都在科目余额表中";
inline constexpr std::string_view kJournalCodesFail = "序时账有{}个科目编号在科目余额表中找不到";
// Appended to kJournalCodesFail when one cause explains most missing codes.
inline constexpr std::string_view kJournalCodesBalanceEmpty = "，因为科目余额表没有科目";
// Opens with a comma because it continues the sentence of kJournalCodesFail. The detailed code
// goes first, the first-level code it belongs to second.
inline constexpr std::string_view kJournalCodesFirstLevelOnly =
    "，可能原因：科目余额表只有一级科目，序时账用的是明细科目（如{}属于{}）";
// Also a continuation; the journal's spelling of the code comes before the balance table's.
inline constexpr std::string_view kJournalCodesSeparators =
    "，可能原因：科目编号只是分隔符不同（如序时账的{}与余额表的{}）";
inline constexpr std::string_view kJournalCodesNone = "序时账没有科目编号，未核对";
inline constexpr std::string_view kJournalCodesExample = "{}行，借{} 贷{}";

inline constexpr std::string_view kTurnoverTitle = "序时账发生额与科目余额表一致";
inline constexpr std::string_view kTurnoverPass = "{}个末级科目的借贷发生额与序时账合计相等";
inline constexpr std::string_view kTurnoverFail = "{}个末级科目的发生额与序时账合计不等";
inline constexpr std::string_view kTurnoverNone = "科目余额表没有末级科目，未核对";
// The balance table's debit and credit, then the journal's.
inline constexpr std::string_view kTurnoverExample = "余额表 借{} 贷{}，序时账 借{} 贷{}";

inline constexpr std::string_view kAuxTotalsTitle = "辅助余额与科目余额一致";
inline constexpr std::string_view kAuxTotalsPass = "{}个科目的核算项目合计与科目余额相等";
inline constexpr std::string_view kAuxTotalsFail = "{}个科目的核算项目合计与科目余额不等";
inline constexpr std::string_view kAuxTotalsNone = "辅助科目余额表没有核算项目，未核对";
inline constexpr std::string_view kAuxTotalsMissing = "科目余额表中没有此科目";
inline constexpr std::string_view kAuxTotalsExample = "{}：项目合计{}，科目余额{}";

inline constexpr std::string_view kDetailTitle = "辅助明细都能对应序时账分录";
inline constexpr std::string_view kDetailPass = "{}行辅助明细都找到了序时账分录";
// States an effect on the output as well as a count, so it has to change if unmatched lines are
// ever written.
inline constexpr std::string_view kDetailFail = "{}行辅助明细找不到对应的序时账分录，不会写入核算项目明细表";
inline constexpr std::string_view kDetailNone = "辅助明细账没有数据行，未核对";
inline constexpr std::string_view kDetailExample = "{}月 凭证{}，借{} 贷{}";

inline constexpr std::string_view kPeriodTitle = "会计期间一致";
inline constexpr std::string_view kPeriodPass = "序时账都属于{}年";
inline constexpr std::string_view kPeriodNoYear = "序时账没有会计年";
inline constexpr std::string_view kPeriodManyYears = "序时账跨越多个年度：{}";
// The journal's year first, the year set on the page second.
inline constexpr std::string_view kPeriodPageYear = "序时账属于{}年，页面设置的年度是{}年";
inline constexpr std::string_view kPeriodDetailYear = "辅助明细账的年度{}与序时账的{}年不同";
inline constexpr std::string_view kPeriodExample = "会计年 {}，共{}行";
// {0} the period, {1} where the balance states it (kPeriodFrom…).
inline constexpr std::string_view kPeriodBalanceAgrees = "，在余额表期间{0}内（{1}）";
inline constexpr std::string_view kPeriodBalanceUnstated = "序时账都属于{}年；余额表的标题、工作表名和文件名都未注明期间，未核对";
// The placeholder sits in quotes because the value shown is not a usable year and may be odd or
// blank.
inline constexpr std::string_view kPeriodYearUnread = "序时账的会计年“{}”不是四位年份，未与余额表期间核对";
// The journal's period, the balance's period, then the place that states it, worded by one of the
// kPeriodFrom texts.
inline constexpr std::string_view kPeriodBalanceDiffers = "序时账属于{}，余额表期间是{}（{}）";
inline constexpr std::string_view kPeriodBalanceExample = "余额表期间：{}（{}）";
// The only one of the three places with a placeholder, the sheet row of the title; the other two
// are fixed words.
inline constexpr std::string_view kPeriodFromTitleRow = "第{}行";
inline constexpr std::string_view kPeriodFromSheetName = "工作表名";
inline constexpr std::string_view kPeriodFromFileName = "文件名";
inline constexpr std::string_view kPeriodJournalYear = "{}年";
// Year, first month, last month: "2023年1月至6月". The year is given once, so the span must lie within
// one year.
inline constexpr std::string_view kPeriodJournalMonths = "{}年{}月至{}月";
inline constexpr std::string_view kPeriodYearMonth = "{}年{}月";
inline constexpr std::string_view kPeriodSpanJoin = "至";

inline constexpr std::string_view kOpening = "期初";
inline constexpr std::string_view kDebitTurnover = "借方发生额";
inline constexpr std::string_view kCreditTurnover = "贷方发生额";
inline constexpr std::string_view kClosing = "期末";
// The Chinese enumeration comma, put between items and not after the last.
inline constexpr std::string_view kListJoin = "、";

}  // namespace tabrivo::checks::texts
