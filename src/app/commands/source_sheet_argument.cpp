/*
 * Builds the store's key for a table from a required path and an optional sheet name.
 */
#include "app/commands/source_sheet_argument.h"

namespace tabrivo::app {

store::SourceSheet source_sheet_argument(const Arguments& arguments, std::string_view path_key) {
  return {arguments.string(path_key), arguments.optional_string("sheet").value_or(std::string())};
}

}  // namespace tabrivo::app
