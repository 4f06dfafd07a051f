// A mapping template: what one mapping page saves with "保存为默认设置" so that
// the same workbook reloads its column fields and parameters next time.
//
// Ten members in a fixed order: columns_name (title and label per grid
// column, by position), the seven parameters of the page's parameter record,
// borrow_direction (one text per first-digit row) and checkbox; then
// "steps", the 数据整理 steps as the page sent them, when it has any (they
// are checked where they are used, as a job file's are). Column widths,
// colours, data keys and first_num are not kept.
#pragma once

#include "common/json.h"

namespace tabrivo::templates {

// Builds the template from save_config's records exactly as the pages send
// them: `columns` (column objects), `clearing` (the parameter record),
// `borrowing` (direction rows) and `checkbox`. Keys the template does not
// keep are ignored. Throws DisplayError (texts::kRecordsUnreadable) when a
// record does not read; the error's detail names the record and key.
Json build_mapping_template(const Json& columns, const Json& clearing, const Json& borrowing,
                            bool checkbox, const Json& steps = Json());

}  // namespace tabrivo::templates
