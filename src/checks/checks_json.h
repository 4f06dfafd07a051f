// The checks and the row accounting as JSON, the form the run record, the
// pages and the report share: checks as {"id", "status", "title",
// "finding", "cases", "examples": [{"file", "sheet", "row", "code",
// "amounts"}]}, rows as one object per source sheet.
#pragma once

#include <vector>

#include "checks/check.h"
#include "common/json.h"
#include "common/row_account.h"

namespace tabrivo::checks {

Json checks_json(const std::vector<Check>& checks);
Json rows_json(const std::vector<common::RowAccount>& accounts);

}  // namespace tabrivo::checks
