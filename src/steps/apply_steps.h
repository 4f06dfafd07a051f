// Applying a step list to the rows of a sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "steps/sheet_cells.h"
#include "steps/step_list.h"

namespace tabrivo::steps {

struct StepContext {
  std::size_t column_count = 0;     // the sheet's columns; shorter rows are padded
  std::size_t first_row_number = 1;  // the sheet row number of rows[0], for messages
  // The column holding each row's posting date, which settles a period
  // stored as the number 2019.1.
  std::optional<std::size_t> date_column;
  std::optional<std::int64_t> fallback_year;  // for periods written without a year
};

struct SteppedRows {
  // Each kept row: the sheet's columns, then one cell per added field.
  std::vector<Row> rows;
  std::vector<std::string> added_fields;
  // The sheet row number of each kept row (rows a filter dropped are absent).
  std::vector<std::size_t> row_numbers;
};

// Applies the steps in order. Throws StepError for a column beyond the sheet
// and DisplayError naming the row for a cell a step cannot read (a direction
// that is neither side, a period that is not one).
SteppedRows apply_steps(std::vector<Row> rows, const std::vector<Step>& steps,
                        const StepContext& context);

}  // namespace tabrivo::steps
