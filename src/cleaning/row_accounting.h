// Row accounting inside the cleanings: the sheet row of every row travels as
// the column kSourceRow through the cleaning's filters and sorts, rows a rule
// removes are counted under the rule's name, and at the end the column is
// taken out again, so the cleaned table keeps exactly its usual columns.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Int32: the 1-based row number in the sheet as a spreadsheet shows it.
inline constexpr std::string_view kSourceRow = "源行号";

namespace rules {
inline constexpr std::string_view kStepFilter = "步骤筛选（保留行/剔除行）";
inline constexpr std::string_view kTopRows = "表头行（剔除前多少行）";
inline constexpr std::string_view kBottomRows = "表尾行（剔除后多少行）";
inline constexpr std::string_view kEmptyCode = "科目编号为空";
inline constexpr std::string_view kKeyword = "关键字过滤";
inline constexpr std::string_view kNotACode = "科目编号不是编码（标题、表头、小计行）";
inline constexpr std::string_view kRepeatedCode = "重复的科目编号（保留第一行）";
inline constexpr std::string_view kParentAccount = "上级科目行（只保留末级科目）";
inline constexpr std::string_view kUnmatchedDetail = "找不到对应序时账分录的辅助明细";
}  // namespace rules

// Counts the rows whose mask byte is 0 under `rule`, with their turnover.
// Does nothing when `account` is null or the table has no kSourceRow column.
void count_removed(const table::Table& table, std::span<const std::uint8_t> keep,
                   std::string_view rule, common::RowAccount* account);

// `names` with kSourceRow appended when the table carries it.
std::vector<std::string> with_source_row(std::vector<std::string> names, const table::Table& table);

// Takes kSourceRow out of `cleaned` into account.source_rows and sets the
// rows and totals written and read (read = written + every rule's removed
// amounts). Without an account the column is only dropped.
void finish_account(table::Table& cleaned, common::RowAccount* account);

}  // namespace tabrivo::cleaning
