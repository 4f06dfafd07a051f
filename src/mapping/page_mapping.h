// What a mapping page sends on 确定 without its grid (the column objects,
// the parameter record, the direction table and its checkbox), turned into
// the mapping record batch jobs use, so that the page's confirmation and
// `tabrivo convert` go through the same functions (apply_mapping and
// cleaning_arguments).
#pragma once

#include <simdjson.h>

#include <string>
#include <string_view>

#include "common/json.h"
#include "mapping/column_mapping.h"
#include "mapping/mapping_checks.h"

namespace tabrivo::mapping {

// `columns`: [{title, label, ...}] in grid order; `clearing`: the
// ClearingBalance record; `borrowing`: the nine directions by first digit,
// as texts or as the page's rows [{first_num, borrowing}]. Members of the
// wrong kind read as the page's defaults, as a saved template's do.
// `direction_preset` and `direction_overrides` (null: the defaults) are kept
// when they differ from the defaults; they throw DirectionRuleError when
// they do not read, since a wrong direction would go unnoticed.
Json mapping_of_page(const Json& columns, const Json& clearing, const Json& borrowing, bool checkbox,
                     const Json& direction_preset = Json(), const Json& direction_overrides = Json());

// A refused check as one line: its first message, with the columns it marks
// ("第3列“科目名称”") in brackets.
std::string check_message(const MappingCheck& check, const AppliedMapping& applied);

// The arguments text of the cleaning command for `grid` under `applied`:
// the grid with the derived cells appended, the column objects, the
// parameter record, the balance style and the source path and sheet. Throws
// DisplayError with the page's text when a derivation refuses the grid.
std::string cleaning_arguments(const AppliedMapping& applied, MappingPage page, simdjson::dom::array grid,
                               std::string_view balance_style, std::string_view file_path,
                               std::string_view sheet_name);

}  // namespace tabrivo::mapping
