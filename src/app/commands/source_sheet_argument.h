// The sheet a command's cleaned table belongs to: the workbook path under
// `path_key` and the optional "sheet" member (its sheet name). Callers that
// send no sheet (older scripts) get "" and keep one table per path.
#pragma once

#include <string_view>

#include "app/arguments.h"
#include "store/conversion_store.h"

namespace tabrivo::app {

// Rejects the call when the path is missing or either member is not a text.
store::SourceSheet source_sheet_argument(const Arguments& arguments, std::string_view path_key);

}  // namespace tabrivo::app
