/*
 * Rounds, compares and reads cell values so that gaps in a table never stop a check. A
 * ColumnReader looks its column up once, on construction, and then answers per row with a neutral
 * value where the column, the cell or the type does not fit.
 */
#include "checks/check_support.h"

#include <fmt/format.h>

#include <cmath>

namespace tabrivo::checks {

// The bound is strict, and a NaN on either side compares as different.
bool same_amount(double a, double b) noexcept { return std::abs(a - b) < kTolerance; }

std::string amount_text(double value) {
  // Rounding comes first: -0.004 becomes -0.0, which equals 0 and is replaced, so no "-0.00" is
  // printed.
  const double rounded = std::round(value * 100) / 100;
  return fmt::format("{:.2f}", rounded == 0 ? 0.0 : rounded);
}

ColumnReader::ColumnReader(const table::Table& table, std::string_view name) {
  // Points into the table, which must outlive the reader.
  if (const auto position = table.column_index(name)) column_ = &table.column_at(*position);
}

double ColumnReader::amount(std::size_t row) const noexcept {
  if (column_ == nullptr || column_->is_missing(row)) return 0;
  switch (column_->type()) {
    case table::ColumnType::Float64:
      return column_->float_at(row);
    case table::ColumnType::Int32:
      return column_->int_at(row);
    case table::ColumnType::Text:
      return 0;
  }
  return 0;
}

std::string_view ColumnReader::text(std::size_t row) const noexcept {
  if (column_ == nullptr || column_->is_missing(row) || column_->type() != table::ColumnType::Text) {
    return {};
  }
  return column_->text_at(row);
}

Example example_at(const SourceTable& source, std::size_t row, std::string_view code,
                   std::string amounts) {
  return {source.file, source.sheet, source.sheet_row(row), std::string(code), std::move(amounts)};
}

}  // namespace tabrivo::checks
