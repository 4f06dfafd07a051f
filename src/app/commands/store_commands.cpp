/*
 * Registers the commands that clear the conversion store or report its current conversion.
 * Clearing goes through two holders in turn, the store first and then the sheet cache, so that
 * neither keeps what the other has dropped.
 */
#include "app/command_names.h"
#include "app/commands/commands.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"

namespace tabrivo::app {

void register_store_commands(CommandTable& table) {
  table.add(std::string(names::kClearData), Runs::EventLoop,
            [](const Arguments&, const CommandContext& context) {
              return BoundCommand{[&store = context.store, &sheets = context.sheets] {
                store.clear_all();
                sheets.release_all();
                return Json();
              }};
            });

  // The identity of the current conversion, which read_excel_file and the
  // cleanings accept as "conversion".
  table.add(std::string(names::kGetConversion), Runs::EventLoop,
            [](const Arguments&, const CommandContext& context) {
              return BoundCommand{[&store = context.store] { return Json(store.conversion()); }};
            });

  table.add(std::string(names::kClearReadedExcelFile), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              // Both texts are read while the command is bound, so a wrong argument is found
              // before the task clears anything. The store and the cache are held by reference and
              // must outlive the task.
              return BoundCommand{[&store = context.store, &sheets = context.sheets,
                                   path = arguments.string("path"), old = arguments.string("old")] {
                store.clear_one(path, old);
                sheets.release_path(path);
                return Json();
              }};
            });
}

}  // namespace tabrivo::app
