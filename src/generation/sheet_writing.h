// What the four sheet writers share: the rows they are given, the way a table
// value becomes a cell (with the red error marking), and the lookups into
// 科目余额表-1 of the first output file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/balance_lookup.h"
#include "generation/formula_values.h"
#include "generation/ooxml/worksheet.h"
#include "generation/sheet_rows.h"
#include "table/table.h"

namespace tabrivo::generation {

// Sheet row numbers of the marked cells, one entry per cell, in marking order.
using ErrorRows = std::vector<std::uint32_t>;

inline constexpr std::uint32_t kErrorFill = 0xFFFF0000;
inline constexpr std::string_view kAmountFormat = "0.00";

// Rows [first, first + count) of a view, written from sheet row 5 on. Lets a
// writer fill one sheet of a large table without copying the slice.
struct RowSlice {
  SheetRows rows;
  std::size_t first = 0;
  std::size_t count = 0;

  static RowSlice all(SheetRows rows) {
    const std::size_t count = rows.row_count();
    return {std::move(rows), 0, count};
  }
  // The rows actually there, clamped to the view.
  std::size_t size() const {
    const std::size_t total = rows.row_count();
    return first >= total ? 0 : std::min(count, total - first);
  }
  std::size_t column_count() const { return rows.column_count(); }
  const table::Column& column(std::size_t k) const { return rows.column(k); }
  // The row of the columns that sheet row kFirstDataRow + i is written from.
  std::size_t source_row(std::size_t i) const { return rows.source_row(first + i); }
};

// Where the lookup formulas point and what they find there.
struct LookupTarget {
  // '科目余额表-1' in file 1, '[1]科目余额表-1' (the external link to file 1)
  // in the files after it.
  std::string sheet_reference;
  // The results the lookups store; nothing is stored without it.
  const BalanceLookup* balance = nullptr;

  static LookupTarget same_workbook(const BalanceLookup* balance);
  // Through the workbook's external link number `link`.
  static LookupTarget linked(std::size_t link, const BalanceLookup* balance);
  // The result to store for a lookup of `key` (nothing without `balance`).
  formula::Value result(const formula::Value& key, LookupColumn column) const;
};

// "=IF({key}{r}="","",INDEX({ref}!{result}:{result},MATCH({key}{r},{ref}!B:B,0)))".
std::string lookup_formula(std::string_view reference, std::string_view key_column,
                           std::string_view result_column, std::uint32_t row);

namespace detail {

// How a writer treats 32-bit integers: the voucher and auxiliary writers write
// them as decimal text, the balance writer has no integer columns and marks
// them as errors.
enum class IntegerCells { AsText, AsError };

// A table value as the sheet holds it once written: text, a number, or the
// error marking (a missing value, or an integer where integers are errors);
// other integers as decimal text, which is kept in `buffer`.
struct WrittenCell {
  formula::Value value;
  bool marked = false;
};
WrittenCell written_cell(const table::Column& column, std::size_t row, IntegerCells integers,
                         std::string& buffer);

// Writes the slice's columns to `sheet_columns` (1-based, by position), column
// by column, and returns the rows of the cells it marked. Throws DisplayError
// when the slice has more columns than the sheet takes.
ErrorRows write_data_columns(ooxml::Worksheet& sheet, std::string_view sheet_name,
                             const RowSlice& rows, std::span<const std::uint32_t> sheet_columns,
                             IntegerCells integers);

// Where a lookup reads its key and writes its result.
struct LookupCells {
  std::size_t key_table_column = 0;  // the table column written to key_column
  std::string_view key_column;       // e.g. "L"
  std::uint32_t result_column = 0;   // 1-based
  LookupColumn looked_up = LookupColumn::Name;
};

// The lookup formula of row `r` with its stored result, the key read from
// table row `i`.
void set_lookup(ooxml::Worksheet& sheet, const RowSlice& rows, std::size_t i, std::uint32_t r,
                const LookupTarget& target, const LookupCells& cells);

// The line sheets (vouchers, auxiliary details): the data columns, then per
// row the running line number in A (counting on across sheets) and the lookup
// of the account name.
ErrorRows write_line_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                           const RowSlice& rows, const LookupTarget& target,
                           std::size_t rows_per_sheet, std::span<const std::uint32_t> sheet_columns,
                           const LookupCells& lookup);

// The error marking: "数据错误" on a solid red fill.
void mark_error(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column);

// A formula cell with its stored result that also carries the amount format.
void set_amount_formula(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column,
                        std::string_view formula, const formula::Value& result);

}  // namespace detail
}  // namespace tabrivo::generation
