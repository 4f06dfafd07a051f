/*
 * Makes one pass over the sorted rows and builds both columns together. A counter gives each row's
 * place in its voucher run, and a map counts how often each key has appeared there; both start
 * afresh when the voucher number changes. Equal lines of one voucher thus still get different
 * comparisons.
 */
#include "cleaning/comparison_key.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <unordered_map>

#include "cleaning/cleaning_texts.h"
#include "common/cell_text.h"
#include "common/display_error.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {

void append_display_text(std::string& out, const table::Column& column, std::size_t row) {
  if (column.is_missing(row)) {
    out += "null";
    return;
  }
  switch (column.type()) {
    case table::ColumnType::Text:
      // The quotes keep a text that reads null or 1200.0 distinct from a missing value or a
      // number.
      out += '"';
      out += column.text_at(row);
      out += '"';
      break;
    case table::ColumnType::Float64:
      out += common::double_text(column.float_at(row));
      break;
    case table::ColumnType::Int32:
      out += common::integer_text(column.int_at(row));
      break;
  }
}

VoucherLineColumns number_voucher_lines(const table::Table& sorted) {
  constexpr std::array<std::string_view, 6> kKeyColumns = {
      "会计月", "凭证编号", "业务说明", "科目编号", "借方发生额", "贷方发生额"};
  std::array<const table::Column*, kKeyColumns.size()> parts{};
  for (std::size_t k = 0; k < kKeyColumns.size(); ++k) parts[k] = &sorted.column(kKeyColumns[k]);
  const table::Column& voucher = sorted.column("凭证编号");

  const std::size_t rows = sorted.row_count();
  table::Int32ColumnBuilder line_numbers(std::string(kLineNumber), rows);
  table::TextColumnBuilder comparisons(std::string(kComparison), rows);

  // Occurrences of each key within the current run; a run ends where the
  // display text of the voucher number changes.
  std::unordered_map<std::string, std::int32_t> occurrences;
  std::int32_t run_length = 0;
  std::string key;
  for (std::size_t row = 0; row < rows; ++row) {
    // A change of month alone does not end a run. If one month ends and the next begins with the
    // same voucher number, the numbering continues.
    const bool same_voucher =
        row > 0 && voucher.is_missing(row) == voucher.is_missing(row - 1) &&
        voucher.text_at(row) == voucher.text_at(row - 1);
    if (!same_voucher) {
      occurrences.clear();
      run_length = 0;
    }
    // Checked before the increment, which would otherwise overflow. An occurrence count never
    // exceeds the run length, so it needs no check of its own.
    if (run_length == std::numeric_limits<std::int32_t>::max()) {
      throw common::DisplayError(
          fmt::format(fmt::runtime(texts::kVoucherTooLong), voucher.text_at(row)));
    }
    ++run_length;

    key.clear();
    for (const table::Column* part : parts) append_display_text(key, *part, row);
    // A new key starts at zero, so its first occurrence is 1. The map holds its own copy, so
    // appending the number to key below leaves the entry intact. Two lines with equal keys end in
    // 1 and 2.
    const std::int32_t occurrence = ++occurrences[key];

    line_numbers.append(run_length);
    key += common::integer_text(occurrence);
    comparisons.append(key);
  }
  return {std::move(line_numbers).finish(), std::move(comparisons).finish()};
}

}  // namespace tabrivo::cleaning
