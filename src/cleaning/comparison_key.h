// The comparison key 比较 and the line number 编号, built the same way for
// journal lines and auxiliary detail lines: the generation run pairs the two
// through 比较, so both cleanings call this one function and cannot drift.
#pragma once

#include <string>

#include "table/table.h"

namespace tabrivo::cleaning {

inline constexpr std::string_view kLineNumber = "编号";
inline constexpr std::string_view kComparison = "比较";

struct VoucherLineColumns {
  table::Column line_numbers;  // 编号: Int32, from 1 within each voucher run
  table::Column comparisons;   // 比较: the key followed by its occurrence number
};

// Walks the rows of `sorted` in order. A run is a stretch of rows with the
// same 凭证编号 (only the voucher number breaks a run). Each row's key is the
// display texts of 会计月, 凭证编号, 业务说明, 科目编号, 借方发生额 and
// 贷方发生额 joined without separator; 编号 is the row's place in its run and
// 比较 the key followed by how often the key has occurred in the run so far.
// Throws DisplayError when a run passes the 32-bit line number.
VoucherLineColumns number_voucher_lines(const table::Table& sorted);

// The display text of one value: a text in double quotes, a number in its
// shortest round-trip form with at least one decimal (1200.0, 0.1), a missing
// value as null.
void append_display_text(std::string& out, const table::Column& column, std::size_t row);

}  // namespace tabrivo::cleaning
