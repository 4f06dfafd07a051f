/*
 * Turns a sheet's cells, stored in the order they were read, into a rectangular JSON grid.
 * grid_layout orders the row segments, measures the used range and refuses ranges that are too
 * large or too sparse; append_grid_rows then writes any span of its rows, and
 * write_sheet_grid_json runs that over chunks in parallel and joins them. grid_cell_of gives
 * single cells without the JSON and has to follow the same conversions as append_cell. A layout
 * holds indexes into the cells, so it is good only for the sheet it was made from.
 */
#include "intake/sheet_grid.h"

#include "intake/read_failure.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/text.h"

namespace tabrivo::intake {
namespace detail {
namespace {

// Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Day 0 becomes 0000-03-01: with years starting in March the leap day comes last and shifts no
  // month.
  days += 719468;
  // An era is 400 years, 146097 days. Division truncates toward zero, so negative days are moved
  // down first to get the floor.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // The corrections take out the leap days, so that dividing by 365 does not run into the next
  // year near a year's end.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0; five of them in a row from there take 153 days, which gives the
  // 30 and 31 day pattern without a table.
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

constexpr std::int64_t kDays1970From1900 = 25567;  // 1900-01-01 is day -25567

}  // namespace

std::string date_text(double serial) {
  // Must come before the cast below, which is undefined for NaN or huge values. The last whole
  // serial let through, 2958465, is 9999-12-31.
  if (!std::isfinite(serial) || serial < -690'000.0 || serial >= 2'958'466.0) {
    std::string out;
    append_number(out, serial);
    return out;
  }
  // One day goes because serial 1 is itself a day, the other for the 29 February 1900 that Excel
  // counts but never existed. 45000 gives 44998, then day 19431 from 1970, which is 2023-03-15.
  // The time of day is cut off.
  const auto offset = static_cast<std::int64_t>(std::trunc(serial - 2.0));
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civil_from_days(offset - kDays1970From1900, year, month, day);
  // Years 0 to 9999 only (checked above), so four digits always suffice.
  const auto y = static_cast<unsigned>(year);
  const char text[10] = {static_cast<char>('0' + y / 1000),      static_cast<char>('0' + y / 100 % 10),
                         static_cast<char>('0' + y / 10 % 10),   static_cast<char>('0' + y % 10),
                         '-',
                         static_cast<char>('0' + month / 10),    static_cast<char>('0' + month % 10),
                         '-',
                         static_cast<char>('0' + day / 10),      static_cast<char>('0' + day % 10)};
  return {text, sizeof text};
}

void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    // JSON has no such numbers; workbooks should not hold them either.
    out += "null";
    return;
  }
  // 32 characters hold any int64 or shortest double, so the conversion cannot run out of room. The
  // 9.2e18 bound lies just under 2^63 and keeps the integer cast defined. Without the integer path
  // 100000 would come out as 1e+05.
  char buffer[32];
  // Whole numbers are written with all their digits (1e16 as 10000000000000000),
  // as integers read from the grid later expect; others in shortest form.
  const auto result = std::trunc(value) == value && std::fabs(value) < 9.2e18
                          ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value))
                          : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_code_point(std::string& out, std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t code_point = common::next_code_point(text, pos);
  // A U+FFFD that took one byte marks a bad byte; a real one in the text is three bytes long and
  // is copied like other valid sequences.
  if (code_point == U'\uFFFD' && pos - start == 1) {
    common::append_utf8(out, code_point);
  } else {
    out.append(text.data() + start, pos - start);
  }
}

// The result points into either `text` or `scratch`, so both must outlive it, and `text` must not
// lie in `scratch`, which is cleared.
std::string_view valid_utf8_text(std::string_view text, std::string& scratch) {
  if (common::is_valid_utf8(text)) return text;
  scratch.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      scratch += text[pos++];
    } else {
      append_code_point(scratch, text, pos);
    }
  }
  return scratch;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  append_json_string_body(out, text);
  out += '"';
}

void append_json_string_body(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Copy the run of plain ASCII in one go.
    std::size_t run = pos;
    while (run < text.size()) {
      const auto byte = static_cast<unsigned char>(text[run]);
      if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) break;
      ++run;
    }
    out.append(text.data() + pos, run - pos);
    pos = run;
    // The run may have reached the end, and then there is no byte to look at.
    if (pos == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      append_code_point(out, text, pos);
      continue;
    }
    ++pos;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
  }
}

}  // namespace detail

namespace {

// Serial 0 of the 1904 date system is serial 1462 of the 1900 system.
constexpr double kSerial1904Offset = 1462.0;

void append_cell(std::string& out, const Cell& cell, const SheetCells& sheet, bool date1904) {
  switch (cell.kind()) {
    case CellKind::Number:
      detail::append_number(out, cell.number());
      return;
    case CellKind::Text:
    case CellKind::IsoText:
      detail::append_json_string(out, sheet.text(cell.text_index()));
      return;
    case CellKind::Boolean:
      out += cell.boolean() ? "true" : "false";
      return;
    case CellKind::Date:
      out += '"';
      // Serial 0 of a 1904 workbook becomes 1462, which date_text gives as 1904-01-01.
      out += detail::date_text(date1904 ? cell.number() + kSerial1904Offset : cell.number());
      out += '"';
      return;
    case CellKind::Duration:
      out += '"';
      // The raw serial in quotes, 1.5 as "1.5"; an elapsed time has no start day, so the 1904
      // offset is not added.
      detail::append_number(out, cell.number());
      out += '"';
      return;
    case CellKind::Error:
      out += "\"Error: ";
      // The body variant keeps prefix and error text inside one pair of quotes.
      detail::append_json_string_body(out, sheet.text(cell.text_index()));
      out += '"';
      return;
  }
}

}  // namespace

// Use the result before the next call with the same `scratch`, which may overwrite its text, and
// while the sheet's texts still exist.
common::GridCell grid_cell_of(const Cell& cell, const SheetCells& sheet, bool date1904, std::string& scratch) {
  using Kind = common::GridCell::Kind;
  common::GridCell out;
  const auto text = [&out](std::string_view value) {
    out.kind = Kind::Text;
    out.text = value;
  };
  switch (cell.kind()) {
    case CellKind::Number: {
      // What append_number writes reads back as: whole numbers as integers.
      const double value = cell.number();
      // `out` stays as constructed here, where append_number writes null.
      if (!std::isfinite(value)) break;
      if (std::trunc(value) == value && std::fabs(value) < 9.2e18) {
        out.kind = Kind::Integer;
        out.integer = static_cast<std::int64_t>(value);
      } else {
        out.kind = Kind::Number;
        out.number = value;
      }
      break;
    }
    case CellKind::Text:
    case CellKind::IsoText:
      text(detail::valid_utf8_text(sheet.text(cell.text_index()), scratch));
      break;
    case CellKind::Boolean:
      out.kind = Kind::Boolean;
      out.boolean = cell.boolean();
      break;
    case CellKind::Date:
      scratch = detail::date_text(date1904 ? cell.number() + kSerial1904Offset : cell.number());
      text(scratch);
      break;
    case CellKind::Duration:
      scratch.clear();
      detail::append_number(scratch, cell.number());
      text(scratch);
      break;
    case CellKind::Error: {
      // Needs its own buffer: `code` may point into it while `scratch` is being overwritten with
      // the prefix.
      std::string valid;
      const std::string_view code = detail::valid_utf8_text(sheet.text(cell.text_index()), valid);
      scratch = "Error: ";
      scratch += code;
      text(scratch);
      break;
    }
  }
  return out;
}

namespace {

// Non-empty row segments ordered by row; a sheet may list rows out of order
// or split one row, and later cells of a position replace earlier ones.
std::vector<GridSegment> ordered_segments(const SheetCells& sheet) {
  std::vector<GridSegment> segments;
  segments.reserve(sheet.rows.size());
  const auto cell_count = static_cast<std::uint32_t>(sheet.cells.size());
  for (std::size_t idx = 0; idx < sheet.rows.size(); ++idx) {
    const std::uint32_t begin = sheet.rows[idx].first_cell;
    // A row's cells end where the next listed row's begin, so this must run in the stored order,
    // before sorting. With first_cell 0, 3, 3 and four cells the segments are [0,3), [3,3) and
    // [3,4), and the middle one is dropped as empty.
    const std::uint32_t end = idx + 1 < sheet.rows.size() ? sheet.rows[idx + 1].first_cell : cell_count;
    if (begin < end) segments.push_back({sheet.rows[idx].row, begin, end});
  }
  const auto by_row = [](const GridSegment& a, const GridSegment& b) { return a.row < b.row; };
  if (!std::is_sorted(segments.begin(), segments.end(), by_row)) {
    // Stable, so the parts of a split row keep their stored order and the later one still wins in
    // append_grid_rows.
    std::stable_sort(segments.begin(), segments.end(), by_row);
  }
  return segments;
}

}  // namespace

// Up to kSparseGridFloor positions any number of values will do; beyond it, 2,000,000 positions
// need at least 31,250 values.
bool within_grid_limits(std::size_t row_count, std::size_t column_count, std::size_t values) noexcept {
  const std::size_t positions = row_count * column_count;
  return positions <= kMaxGridValues && (positions <= kSparseGridFloor || positions / kMaxPositionsPerValue <= values);
}

GridLayout grid_layout(const SheetCells& sheet) {
  GridLayout layout;
  layout.segments = ordered_segments(sheet);
  if (layout.segments.empty()) return layout;

  // The segments are ordered by row only, so the column bounds take a pass over all cells.
  std::uint32_t first_column = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t last_column = 0;
  for (const Cell& cell : sheet.cells) {
    first_column = std::min(first_column, cell.column());
    last_column = std::max(last_column, cell.column());
  }
  layout.first_row = layout.segments.front().row;
  layout.row_count = std::size_t{layout.segments.back().row} - layout.first_row + 1;
  layout.first_column = first_column;
  layout.column_count = std::size_t{last_column} - first_column + 1;
  if (!within_grid_limits(layout.row_count, layout.column_count, sheet.cells.size())) {
    // sheet_failure shows the text of a SparseRange in brackets after the cause, so these words
    // can reach a user.
    throw SheetReadError("used range of " + std::to_string(layout.row_count) + " rows and " +
                             std::to_string(layout.column_count) + " columns holds only " +
                             std::to_string(sheet.cells.size()) + " values",
                         FailureCause::SparseRange);
  }
  return layout;
}

void append_grid_rows(std::string& out, const SheetCells& sheet, const GridLayout& layout, bool date1904,
                      std::size_t first, std::size_t end, std::size_t column_count) {
  // Clamping lets callers ask past the last row; an empty layout has no rows and appends nothing.
  end = std::min(end, layout.row_count);
  if (first >= end) return;
  column_count = std::max(column_count, layout.column_count);
  const auto chunk_first = static_cast<std::uint32_t>(layout.first_row + first);
  const auto chunk_end = static_cast<std::uint32_t>(layout.first_row + end);
  // Finds its own starting segment, so each span can be written independently of the others.
  auto segment = std::lower_bound(layout.segments.begin(), layout.segments.end(), chunk_first,
                                  [](const GridSegment& s, std::uint32_t row) { return s.row < row; });
  std::vector<const Cell*> slots(column_count, nullptr);
  for (std::uint32_t row = chunk_first; row < chunk_end; ++row) {
    // Without the reset a gap would show the value from the row above. A row with no segment stays
    // all null.
    std::fill(slots.begin(), slots.end(), nullptr);
    for (; segment != layout.segments.end() && segment->row == row; ++segment) {
      for (std::uint32_t cell_idx = segment->begin; cell_idx < segment->end; ++cell_idx) {
        const Cell& cell = sheet.cells[cell_idx];
        slots[cell.column() - layout.first_column] = &cell;
      }
    }
    // No comma before the first row of a span; the caller sets the one between spans.
    if (row != chunk_first) out += ',';
    out += '[';
    for (std::size_t col_idx = 0; col_idx < column_count; ++col_idx) {
      if (col_idx != 0) out += ',';
      if (slots[col_idx] == nullptr) {
        out += "null";
      } else {
        append_cell(out, *slots[col_idx], sheet, date1904);
      }
    }
    out += ']';
  }
}

std::string write_sheet_grid_json(const SheetCells& sheet, bool date1904) {
  return write_sheet_grid_json(sheet, grid_layout(sheet), date1904);
}

std::string write_sheet_grid_json(const SheetCells& sheet, const GridLayout& layout, bool date1904) {
  if (layout.segments.empty()) return std::string(kEmptyGridJson);

  const std::size_t row_count = layout.row_count;
  // Rounds up: 25,000 rows make three chunks, the last with 5,000.
  const std::size_t chunk_count = (row_count + kRowsPerChunk - 1) / kRowsPerChunk;
  std::vector<std::string> chunks(chunk_count);
  // Each task writes only its own string and just reads the sheet and layout, so no lock is
  // needed.
  tbb::parallel_for(std::size_t{0}, chunk_count, [&](std::size_t chunk_idx) {
    const std::size_t first = chunk_idx * kRowsPerChunk;
    const std::size_t end = std::min(row_count, first + kRowsPerChunk);
    std::string& out = chunks[chunk_idx];
    // A guess of eight characters a cell; longer rows merely make the string grow.
    out.reserve((end - first) * (layout.column_count * 8 + 4));
    if (chunk_idx != 0) out += ',';
    append_grid_rows(out, sheet, layout, date1904, first, end);
  });

  // Two for the outer brackets.
  std::size_t total = 2;
  for (const auto& chunk : chunks) total += chunk.size();
  std::string grid;
  grid.reserve(total);
  grid += '[';
  for (auto& chunk : chunks) {
    grid += chunk;
    // The swap frees the chunk's memory at once, so the chunks and the finished grid are not all
    // held in full together.
    std::string().swap(chunk);
  }
  grid += ']';
  return grid;
}

}  // namespace tabrivo::intake
