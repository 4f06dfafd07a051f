/*
 * Builds a new column of amounts from the old one, row by row according to its type, and swaps it
 * in at the end.
 */
#include "cleaning/amount_column.h"

#include "common/amount.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {

void convert_amount_column(table::Table& table, std::string_view name) {
  const auto position = table.column_index(name);
  if (!position) return;
  const table::Column& source = table.column_at(*position);

  // The values go to a separate builder because the source is still being read; the table changes
  // after the last row.
  table::Float64ColumnBuilder amounts(source.name(), source.size());
  for (std::size_t row = 0; row < source.size(); ++row) {
    if (source.is_missing(row)) {
      amounts.append(0.0);
      continue;
    }
    switch (source.type()) {
      case table::ColumnType::Text:
        amounts.append(common::convert_amount(source.text_at(row)));
        break;
      case table::ColumnType::Float64:
        amounts.append(common::round_to_cents(source.float_at(row)));
        break;
      case table::ColumnType::Int32:
        // Whole numbers have no cents to round, and a double holds every Int32 exactly.
        amounts.append(static_cast<double>(source.int_at(row)));
        break;
    }
  }
  table.replace_column(std::move(amounts).finish());
}

}  // namespace tabrivo::cleaning
