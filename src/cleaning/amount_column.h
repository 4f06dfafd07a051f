// The amount rule applied to a whole column of a table, in place.
#pragma once

#include <string_view>

#include "table/table.h"

namespace tabrivo::cleaning {

// Replaces the column `name`, at the same position and under the same name,
// by its amounts (common::convert_amount; a missing value becomes 0). A table
// without that column is left as it is. A number column is rounded to cents.
void convert_amount_column(table::Table& table, std::string_view name);

}  // namespace tabrivo::cleaning
