// The values each field of the import workbook accepts: 会计年 a four-digit
// year, 会计月 1 to 12, 记账时间 a real date, amounts numbers, the codes and
// the voucher number not empty. The sheet writers mark a value outside with
// "数据错误" and the field check lists it, both by these rules, so that no
// invalid value is written without a mark and a failed check.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/column.h"

namespace tabrivo::checks {

enum class FieldRule { Year, Month, Date, Amount, Required };

// The rule of a table column by its field name; none for fields any value
// suits (summaries, names, directions).
std::optional<FieldRule> field_rule(std::string_view field);

// Whether a cell of a column under `rule` holds a value the import accepts.
// A missing value is never accepted.
bool accepts(FieldRule rule, const table::Column& column, std::size_t row);

// The same for a text value.
bool accepts_text(FieldRule rule, std::string_view text);

// What the rule asks, for the check's finding: "四位数字的年份", "1至12的月份" ….
std::string_view rule_text(FieldRule rule);

}  // namespace tabrivo::checks
