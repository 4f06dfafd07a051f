// Recognition on a whole read grid, for batch jobs whose mapping is "auto",
// and its result as a mapping with the members of a saved mapping template,
// which then goes the way of any job mapping (complete_mapping,
// apply_mapping).
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "mapping/mapping_page.h"
#include "recognition/recognizer.h"

namespace tabrivo::recognition {

// Rows [first, first + count) of a SheetGrid (fewer at its end).
std::vector<steps::Row> grid_rows(simdjson::dom::array grid, std::size_t first, std::size_t count);

// The head, width and tail of a whole grid.
SheetSample grid_sample(simdjson::dom::array grid);

// The mapping template of a recognition: its fields by column, its
// proposals (the pages' defaults where it has none) and, on the balance
// page when no column gives the account's direction, the first-digit
// direction table switched on, as a user must do on the page.
Json recognized_mapping(const Recognition& recognition, mapping::MappingPage page);

// What a conversion must not go on with unseen: the balance style when the
// sheet reads as another, the required fields nothing gives, the columns
// given a required field unsure, the steps proposed unsure; one Chinese line
// each naming the column and what to choose. Empty: the proposal can be
// applied as it is.
std::vector<std::string> unsettled_parts(const Recognition& recognition, mapping::MappingPage page,
                                         std::string_view balance_style);

}  // namespace tabrivo::recognition
