// A mapping template: what one mapping page saves with "保存为默认设置" so that
// the same workbook reloads its column fields and parameters next time.
//
// Ten members in a fixed order: columns_name (title and label per grid
// column, by position), the seven parameters of the page's parameter record,
// borrow_direction (one text per first-digit row) and checkbox; then
// direction_preset and direction_overrides (mapping/account_directions.h)
// when they are not the defaults, so a template without them reads as
// before; then "steps", the 数据整理 steps as the page sent them, when it
// has any (they are checked where they are used, as a job file's are).
// Column widths, colours, data keys and first_num are not kept.
#pragma once

#include "common/json.h"

namespace tabrivo::templates {

// Builds the template from save_config's records exactly as the pages send
// them: `columns` (column objects), `clearing` (the parameter record),
// `borrowing` (direction rows) and `checkbox`; `directions` is an object
// holding the page's direction_preset and direction_overrides (either may
// be missing). Keys the template does not keep are ignored. Throws
// DisplayError (texts::kRecordsUnreadable) when a record does not read; the
// error's detail names the record and key; DirectionRuleError for a
// direction member that does not read.
Json build_mapping_template(const Json& columns, const Json& clearing, const Json& borrowing,
                            bool checkbox, const Json& steps = Json(), const Json& directions = Json());

}  // namespace tabrivo::templates
