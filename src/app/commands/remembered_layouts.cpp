/*
 * Links a cached sheet to the layout memory in both directions: remembering stores a mapping by
 * sheet type, header rows and column count, and lookup searches with the same head and count plus
 * the balance style.
 */
#include "app/commands/remembered_layouts.h"

#include <fmt/format.h>

#include "common/display_error.h"
#include "common/log.h"
#include "templates/layout_memory.h"

namespace tabrivo::app {
namespace {

// The first rows of the sheet (as many as a header is looked for in) as
// SheetGrid rows, and the sheet's column count so far.
std::pair<Json, std::size_t> sheet_head(const sheets::CachedSheet& sheet) {
  const auto window = sheet.window(0, templates::LayoutLimits{}.head_rows);
  return {Json::parse(window.rows_json), window.progress.columns};
}

}  // namespace

void remember_confirmed_layout(const sheets::CachedSheet& sheet, const std::string& sheet_type,
                               const Json& mapping) noexcept {
  // Reading and parsing the head can throw too, so it belongs inside the try: an exception leaving
  // this noexcept function would terminate the program.
  try {
    const auto [head, columns] = sheet_head(sheet);
    const auto memory = templates::LayoutMemory::in_data_folder();
    if (!memory.remember(sheet_type, templates::head_rows_of_grid(head, memory.limits().head_rows), columns,
                         mapping)) {
      common::log_info(fmt::format("{} ({}): no header rows to remember the mapping by", sheet.path(), sheet_type));
    }
  } catch (const common::DisplayError& error) {
    // Handled apart from std::exception because only this type carries detail() for the log.
    common::log_warning(fmt::format("mapping of {} not remembered: {} ({})", sheet.path(), error.what(), error.detail()));
  } catch (const std::exception& error) {
    common::log_warning(fmt::format("mapping of {} not remembered: {}", sheet.path(), error.what()));
  }
}

// Catches nothing itself, unlike remembering, so a failed read or search reaches the caller.
Json remembered_mapping_for(const sheets::CachedSheet& sheet, const std::string& sheet_type,
                            const std::string& balance_style) {
  const auto [head, columns] = sheet_head(sheet);
  auto found = templates::find_remembered_mapping(sheet_type, balance_style, head, columns);
  if (!found) return Json();
  return std::move(found->mapping);
}

}  // namespace tabrivo::app
