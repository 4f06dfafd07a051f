// The parameters recognition proposes besides the fields: the rows to drop
// at the top and at the bottom, the keywords of total rows inside the data,
// and the accounting year.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "recognition/column_choice.h"
#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

// The rows read at the sheet's end: rows [first, first + rows.size()) of a
// sheet of first + rows.size() rows.
struct SheetTail {
  std::size_t first = 0;
  std::vector<steps::Row> rows;
};

// The first row below the header whose 科目编号 cell begins with four
// digits; the row below the header when no column is 科目编号. nullopt when
// a 科目编号 column has no such row in `head`.
std::optional<std::size_t> rows_before_data(const std::vector<steps::Row>& head, std::size_t header_end,
                                            const std::vector<ColumnChoice>& columns);

// The rows below the last 科目编号 row of the sheet, looked for in `tail`;
// nullopt when there is no 科目编号 column or no code row in the tail.
std::optional<std::size_t> rows_after_data(const SheetTail& tail, std::size_t data_first,
                                           const std::vector<ColumnChoice>& columns);

struct TotalKeywords {
  std::string keywords;  // "小计#合计"
  std::string column;    // the field of the column they are in
};

// Total and carry-forward rows inside the data (小计, 合计, 本年累计,
// 期初余额 …), in rows [first, end) of `rows`: the labels of the column that
// holds most of them. A label is proposed only when every cell of that
// column containing it reads as such a row label, since the keyword filter
// drops every row whose cell contains it.
std::optional<TotalKeywords> total_keywords(const std::vector<steps::Row>& rows, std::size_t first,
                                            std::size_t end, const std::vector<ColumnChoice>& columns);

// The year most dates of the 记账时间 column (or the 会计年 column) carry in
// rows [first, end); else the first "2023年" of the rows above `first`.
std::optional<int> proposed_year(const std::vector<steps::Row>& rows, std::size_t first, std::size_t end,
                                 const std::vector<ColumnChoice>& columns);

}  // namespace tabrivo::recognition
