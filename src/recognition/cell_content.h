// What the cells below a header hold, where the header alone says too
// little: account codes, dates, 借/贷 directions, amounts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

// Begins with four digits and is no date: 1001, "100101", "1002.01".
bool is_code_cell(const steps::Cell& cell);
// A posting date as exports write it: 2023-01-05, 2023/1/5, 2023年1月5日,
// 20230105. Gives its year.
std::optional<int> date_year(std::string_view text);
// 借, 贷 or 平.
bool is_direction_cell(const steps::Cell& cell);
// A number, or a text that reads as one (1,234.50, -5, (12.00)).
bool is_amount_cell(const steps::Cell& cell);

// Shares of the filled cells of one column in rows [first, end).
struct ColumnContent {
  std::size_t filled = 0;
  double codes = 0;
  double dates = 0;
  double directions = 0;
  double amounts = 0;
  double texts = 0;  // texts that are none of the above
};

ColumnContent column_content(const std::vector<steps::Row>& rows, std::size_t first, std::size_t end,
                             std::size_t column);

}  // namespace tabrivo::recognition
