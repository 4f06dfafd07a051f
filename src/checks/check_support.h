// Small helpers the check families share: reading amounts and texts from a
// cleaned table by column name, comparing amounts to the cent, and the
// texts of amounts in examples and findings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checks/check.h"
#include "checks/check_input.h"
#include "table/table.h"

namespace tabrivo::checks {

// Amounts closer than this are equal: the tolerance of the 校对 formulas.
inline constexpr double kTolerance = 0.01;

bool same_amount(double a, double b) noexcept;

// "1234.50"; -0.00 shows as 0.00.
std::string amount_text(double value);

// Reads one column of a table by name; a missing column or value reads as
// 0 or the empty text.
class ColumnReader {
 public:
  ColumnReader(const table::Table& table, std::string_view name);
  double amount(std::size_t row) const noexcept;
  std::string_view text(std::size_t row) const noexcept;
  bool present() const noexcept { return column_ != nullptr; }

 private:
  const table::Column* column_ = nullptr;
};

// An example naming a row of `source`.
Example example_at(const SourceTable& source, std::size_t row, std::string_view code,
                   std::string amounts);

}  // namespace tabrivo::checks
