// A mapping's steps in the batch conversion: read with the fields of the
// mapping's page, and applied to the grid rows between the top and bottom
// rows the mapping removes, before the mapping itself is applied. The steps
// themselves live in steps/, which the pages' commands will share.
#pragma once

#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

#include "mapping/column_mapping.h"
#include "mapping/mapping_page.h"
#include "common/json.h"
#include "steps/step_list.h"

namespace tabrivo::mapping {

// The mapping's "steps" member read and checked (none when it has no such
// member). Throws steps::StepError naming the member, e.g. steps[2].pattern.
std::vector<steps::Step> read_mapping_steps(const Json& mapping, MappingPage page,
                                            std::string_view balance_style);

struct SteppedGrid {
  std::string grid_text;  // the grid as JSON, row 0 as long as every row
  std::vector<std::string> added_fields;
};

// The grid with the steps applied to rows [before_num, row count - after_num)
// of `mapping`; the rows outside stay as they are, with empty cells for the
// added columns, so the mapping's row counts still hold. Throws
// DisplayError (StepError for a wrong column) naming the row or member.
SteppedGrid apply_grid_steps(simdjson::dom::array grid, const Json& mapping,
                             const std::vector<steps::Step>& steps);

// Gives the added columns (the last ones of the grid) their fields, which
// then count as mapped.
void name_added_columns(AppliedMapping& applied, const std::vector<std::string>& fields,
                        MappingPage page, std::string_view balance_style);

}  // namespace tabrivo::mapping
