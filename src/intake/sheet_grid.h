// The SheetGrid JSON text of one sheet: the rows of the used range top to
// bottom, every row as wide as the used range, cells converted by kind.
// Written straight to text; a generic JSON document of millions of values
// would cost several times the memory and time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_rows.h"
#include "intake/cell.h"

namespace tabrivo::intake {

// Rows converted per chunk; chunks are converted in parallel and joined in order.
inline constexpr std::size_t kRowsPerChunk = 10'000;

// A grid larger than this many values (rows × columns of the used range) is
// not a sheet anyone exports; it is treated as unreadable.
inline constexpr std::size_t kMaxGridValues = 50'000'000;

// A used range this many times larger than its values is refused beyond
// kSparseGridFloor positions: cells A1 and XFD3000 alone would make a grid of
// 49 million nulls (a quarter of a gigabyte of text) for two values.
inline constexpr std::size_t kSparseGridFloor = 1'000'000;
inline constexpr std::size_t kMaxPositionsPerValue = 64;

// The SheetGrid text "[]" of a sheet without values.
inline constexpr std::string_view kEmptyGridJson = "[]";

// The cells of one sheet row, cells[begin, end) of SheetCells.
struct GridSegment {
  std::uint32_t row;
  std::uint32_t begin;
  std::uint32_t end;
};

// Where the used range's rows are among a sheet's cells: the non-empty row
// segments ordered by row, and the range's first row and column and size.
struct GridLayout {
  std::vector<GridSegment> segments;
  std::uint32_t first_row = 0;
  std::uint32_t first_column = 0;
  std::size_t row_count = 0;
  std::size_t column_count = 0;
};

// Whether a used range of rows × columns holding `values` values is within
// the limits above.
bool within_grid_limits(std::size_t row_count, std::size_t column_count, std::size_t values) noexcept;

// The layout of the used range (empty for a sheet without values). Throws
// SheetReadError (SparseRange) on the limits above.
GridLayout grid_layout(const SheetCells& sheet);

// Appends rows [first, end) of the used range as SheetGrid rows separated by
// commas (no brackets around them), each row padded with nulls to
// `column_count` cells when that is wider than the range.
void append_grid_rows(std::string& out, const SheetCells& sheet, const GridLayout& layout, bool date1904,
                      std::size_t first, std::size_t end, std::size_t column_count = 0);

// The cell as the SheetGrid JSON written above reads back: the same kind
// and the same text for every cell (the cached sheet's rows give the
// cleaning what the JSON route gave it). Texts may point into `scratch`.
common::GridCell grid_cell_of(const Cell& cell, const SheetCells& sheet, bool date1904, std::string& scratch);

// Converts the cells; date serials are read in the 1904 system when
// `date1904` is set. Throws SheetReadError (SparseRange) when the used range
// holds more than kMaxGridValues positions or is absurdly larger than its
// values (see above).
std::string write_sheet_grid_json(const SheetCells& sheet, bool date1904);
// The same with the layout already made.
std::string write_sheet_grid_json(const SheetCells& sheet, const GridLayout& layout, bool date1904);

namespace detail {

// The date text "%Y-%m-%d" of a 1900-system serial: 1 January 1900 plus the
// serial minus two days, truncated toward zero (45000 gives 2023-03-15).
// Serials outside the years 0 to 9999 give the number's own text.
std::string date_text(double serial);

// The shortest decimal text that reads back to the same double: 2 for 2.0;
// whole numbers below 2^63 in plain digits; not-finite values as null.
void append_number(std::string& out, double value);

// Appends the code point at text[pos] (a byte from 0x80 up) and moves past
// it; a byte that starts no valid sequence becomes U+FFFD.
void append_code_point(std::string& out, std::string_view text, std::size_t& pos);
// `text` when it is valid UTF-8, else a copy in `scratch` with every invalid
// byte made U+FFFD, as append_json_string writes it.
std::string_view valid_utf8_text(std::string_view text, std::string& scratch);

// Appends `text` as a JSON string; invalid UTF-8 becomes U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// The same without the enclosing quotes.
void append_json_string_body(std::string& out, std::string_view text);

}  // namespace detail
}  // namespace tabrivo::intake
