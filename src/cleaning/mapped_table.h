// build_mapped_table: the conversion every cleaning runs first. It turns the
// grid the page sent back into a table whose columns carry the target fields
// the user chose, without the rows outside the data area, with texts trimmed
// and the two turnover columns converted to amounts.
#pragma once

#include <simdjson.h>

#include <string_view>

#include "cleaning/request_records.h"
#include "common/grid_rows.h"
#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

inline constexpr std::string_view kAccountCode = "科目编号";
inline constexpr std::string_view kDebitTurnover = "借方发生额";
inline constexpr std::string_view kCreditTurnover = "贷方发生额";

// The mapped table: one column per grid column whose label is not 其他, in
// grid order, named by its title; all text except 借方发生额 and 贷方发生额
// (amounts). Rows: the grid rows after removing `before_num` rows at the top
// and `after_num` at the bottom, rows whose 科目编号 is empty or the text
// "null", and rows whose `column_name` column matches the keywords; compared
// before trimming spaces and double quotes from both ends of every text.
//
// A pure function of its inputs. Throws DisplayError naming the problem when
// the request breaks the pages' preconditions: no rows, a row shorter than
// row 0, a mapping list that does not read or does not fit the grid, an
// empty or repeated title, no 科目编号 column, or keywords that are not a
// valid expression.
table::Table build_mapped_table(const common::GridRows& data, simdjson::dom::array columns,
                                const ClearingBalance& clearing);

// The same, accounting for the rows in `account`: the grid's row count, the
// rows each rule removes (top, bottom, empty code, keyword) with their sheet
// row numbers and turnover, the sheet's own total row when one was removed,
// and the page's year. The table gains the Int32 column kSourceRow
// (row_accounting.h) last, which the cleanings carry and take out again.
table::Table build_mapped_table(const common::GridRows& data, simdjson::dom::array columns,
                                const ClearingBalance& clearing, common::RowAccount& account);

}  // namespace tabrivo::cleaning
