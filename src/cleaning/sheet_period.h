// The period an export names in its title rows: "期间：2023年1期至2023年12期",
// "2023年度", "2023年01月-2023年12月", "会计期间: 2023.01-2023.12", or in a
// column headed 期间/年度. Dates that say something else ("打印日期：2024-01-05",
// a single day, a company name with digits) are no period.
#pragma once

#include <optional>
#include <string_view>

#include "common/row_account.h"

namespace tabrivo::cleaning {

// The period a cell states, if any. `under_period_heading`: the cell stands
// in a column headed 期间/年度, so a bare "2023" or "2023.12" is a period too
// (elsewhere those need a word such as 期间 or 年度 before them, or 年).
std::optional<common::SheetPeriod> period_in_text(std::string_view cell, bool under_period_heading = false);

// The period a sheet name or a file name (without its folder and extension)
// states: the forms a title states, a bare year ("余额表2025"), and a year
// and month written together ("余额表_202106"). Eight digits are a day (the
// export's date), not a period; digits inside a longer number are no year.
std::optional<common::SheetPeriod> period_in_name(std::string_view name);

// Whether a heading names a period column (期间, 会计期间, 年度, 会计年度, …).
bool is_period_heading(std::string_view heading);

}  // namespace tabrivo::cleaning
