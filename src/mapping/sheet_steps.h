// A mapping's steps, for the batch conversion and the pages' confirmation
// alike: read with the fields of the mapping's page, and applied to the grid
// rows between the top and bottom rows the mapping removes, before the
// mapping itself is applied. The steps themselves live in steps/.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapping/column_mapping.h"
#include "mapping/mapping_page.h"
#include "common/json.h"
#include "common/json_document.h"
#include "steps/sheet_cells.h"
#include "steps/step_list.h"

namespace tabrivo::mapping {

// A grid cell (a SheetGrid JSON value) as the steps hold it.
steps::Cell cell_of(simdjson::dom::element cell);

// The mapping's "steps" member read and checked (none when it has no such
// member). Throws steps::StepError naming the member, e.g. steps[2].pattern.
std::vector<steps::Step> read_mapping_steps(const Json& mapping, MappingPage page,
                                            std::string_view balance_style);

// A refused step as the mapping page shows it: the step by its number in the
// 数据整理 panel and its name there, then the member inside it and the
// problem, as a job file's message names them. `steps` is the list the page sent.
std::string page_step_message(const steps::StepError& error, const Json& steps);

struct SteppedGrid {
  std::string grid_text;  // the grid as JSON, row 0 as long as every row
  std::vector<std::string> added_fields;
  // The sheet row of each grid row (1-based), and the rows the sheet had:
  // the cleaning names source rows by these and counts what the steps dropped.
  std::vector<std::uint32_t> row_numbers;
  std::size_t sheet_rows = 0;
};

// The grid with the steps applied to rows [before_num, row count - after_num)
// of `mapping`; the rows outside stay as they are, with empty cells for the
// added columns, so the mapping's row counts still hold. Throws
// DisplayError (StepError for a wrong column) naming the row or member.
// `rows_above` are the sheet's rows above the grid's first row (a window of
// the sheet, or a used range starting below row 1): row numbers, in the
// messages and in row_numbers, are the sheet's.
SteppedGrid apply_grid_steps(simdjson::dom::array grid, const Json& mapping,
                             const std::vector<steps::Step>& steps, std::size_t rows_above = 0);

// Gives the added columns (the last ones of the grid) their fields, which
// then count as mapped.
void name_added_columns(AppliedMapping& applied, const std::vector<std::string>& fields,
                        MappingPage page, std::string_view balance_style);

// A window of the sheet's rows as the steps leave them, for the mapping
// page's grid: every row of the window in sheet order, those a step drops
// marked rather than left out, so the page can strike them through.
struct StepPreview {
  std::string rows_json;  // "[[...],...]": the sheet's cells, then the added ones
  std::vector<std::uint32_t> row_numbers;  // the sheet row (1-based) of each
  std::vector<bool> dropped;
  std::vector<std::string> added_fields;
};

// `window` holds grid rows from `window_first` (0-based) on, and may start
// above `shown_first` so that a fillDown finds the values above the shown
// rows. `sheet_rows` is the grid's row count, which places the rows the
// mapping removes at the bottom; `grid_rows_above` the sheet's rows above
// the grid. Throws what apply_grid_steps throws.
StepPreview preview_steps(simdjson::dom::array window, std::size_t window_first, std::size_t shown_first,
                          std::size_t sheet_rows, const Json& mapping, const std::vector<steps::Step>& steps,
                          std::size_t grid_rows_above = 0);

// A read grid made ready for its cleaning: the steps applied, then the
// mapping applied to the result, the added columns named by their fields.
struct PreparedGrid {
  // The JSON grid (when it came as one, or steps reshaped it), which
  // `tabrivo convert` sends on as it is.
  std::shared_ptr<const common::JsonDocument> document;  // holds `grid`
  simdjson::dom::array grid;
  // The grid's rows, whatever their source: what the checks, the derivation
  // and the cleaning read.
  std::shared_ptr<const common::GridRows> rows;
  AppliedMapping applied;
  // When steps reshaped the grid: the row (1-based, counted from the grid's
  // first) each grid row came from and the rows the grid had, for the row
  // accounting, which adds the rows above the grid itself.
  std::optional<std::pair<std::vector<std::uint32_t>, std::size_t>> sheet_rows;
};

// What `tabrivo convert` and the pages' confirmation both do with a read
// grid and a complete mapping. `first_sheet_row` is the sheet row (from 1)
// of the grid's first row, so that a step's message names the row the user
// finds in a spreadsheet program. Throws what apply_grid_steps throws.
PreparedGrid prepare_grid(std::shared_ptr<const common::JsonDocument> document, simdjson::dom::array grid,
                          const Json& mapping, const std::vector<steps::Step>& steps, MappingPage page,
                          std::string_view balance_style, std::uint32_t first_sheet_row);

// The same for rows read without steps (a cached sheet's cells): only the
// mapping applied.
PreparedGrid prepare_rows(std::shared_ptr<const common::GridRows> rows, const Json& mapping);

// The cleaning command's arguments for a prepared grid (cleaning_arguments),
// with the sheet row of each row when steps reshaped it.
std::string prepared_cleaning_arguments(const PreparedGrid& prepared, MappingPage page,
                                        std::string_view balance_style, std::string_view file_path,
                                        std::string_view sheet_name);

}  // namespace tabrivo::mapping
