// What the four sheet writers share: the rows they are given, the way a table
// value becomes a cell (with the red error marking), and the external
// reference into 科目余额表-1 of the first output file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/ooxml/worksheet.h"
#include "table/table.h"

namespace tabrivo::generation {

// Sheet row numbers of the marked cells, one entry per cell, in marking order.
using ErrorRows = std::vector<std::uint32_t>;

inline constexpr std::uint32_t kErrorFill = 0xFFFF0000;
inline constexpr std::string_view kAmountFormat = "0.00";

// Rows [first, first + count) of a table, written from sheet row 5 on. Lets a
// writer fill one sheet of a large table without copying the slice.
struct RowSlice {
  const table::Table& table;
  std::size_t first = 0;
  std::size_t count = 0;

  static RowSlice all(const table::Table& table) { return {table, 0, table.row_count()}; }
  // The rows actually there, clamped to the table.
  std::size_t size() const {
    const std::size_t rows = table.row_count();
    return first >= rows ? 0 : std::min(count, rows - first);
  }
};

// Where the lookup formulas point: folder and name of output file 1.
struct LookupTarget {
  std::string directory;
  std::string file_one_name;
};

// The quoted external reference '{D}\[{F}]科目余额表-1'. Apostrophes in the
// folder or file name are doubled, as a quoted sheet reference requires;
// left single they would end the quote early and break every formula.
std::string balance_sheet_reference(const LookupTarget& target);

// "=IF({key}{r}="","",INDEX({ref}!{result}:{result},MATCH({key}{r},{ref}!B:B,0)))".
// `reference` comes from balance_sheet_reference.
std::string lookup_formula(std::string_view reference, std::string_view key_column,
                           std::string_view result_column, std::uint32_t row);

namespace detail {

// How a writer treats 32-bit integers: the voucher and auxiliary writers write
// them as decimal text, the balance writer has no integer columns and marks
// them as errors.
enum class IntegerCells { AsText, AsError };

// Writes the slice's columns to `sheet_columns` (1-based, by position), column
// by column, and returns the rows of the cells it marked. Throws DisplayError
// when the slice has more columns than the sheet takes.
ErrorRows write_data_columns(ooxml::Worksheet& sheet, std::string_view sheet_name,
                             const RowSlice& rows, std::span<const std::uint32_t> sheet_columns,
                             IntegerCells integers);

// The line sheets (vouchers, auxiliary details): the data columns, then per
// row the running line number in A (counting on across sheets) and the lookup
// of the account name from `key_column` into `lookup_column`.
ErrorRows write_line_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                           const RowSlice& rows, const LookupTarget& target,
                           std::size_t rows_per_sheet, std::span<const std::uint32_t> sheet_columns,
                           std::uint32_t lookup_column, std::string_view key_column);

// The error marking: "数据错误" on a solid red fill.
void mark_error(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column);

// A formula cell that also carries the amount format.
void set_amount_formula(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column,
                        std::string_view formula);

}  // namespace detail
}  // namespace tabrivo::generation
