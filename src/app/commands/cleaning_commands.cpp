#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {
namespace {

// The arguments every cleaning command takes; the three per-file cleanings
// also take the source path that keys their store map.
void check_cleaning_arguments(const Arguments& arguments, bool keyed_by_file) {
  arguments.array("data");
  arguments.array("columns");
  arguments.object("clearing");
  arguments.string("selectType");
  if (keyed_by_file) arguments.string("filePath");
}

void add_cleaning(CommandTable& table, std::string_view name, bool keyed_by_file) {
  table.add(std::string(name), Runs::EventLoop,
            [name, keyed_by_file](const Arguments& arguments, const CommandContext&) {
              check_cleaning_arguments(arguments, keyed_by_file);
              return BoundCommand{[name]() -> Json { reject_not_available(name); }};
            });
}

}  // namespace

void register_cleaning_commands(CommandTable& table) {
  add_cleaning(table, names::kCleaningBalance, false);
  add_cleaning(table, names::kCleaningChronological, true);
  add_cleaning(table, names::kCleaningAuxiliary, true);
  add_cleaning(table, names::kCleaningSubsidiary, true);
}

}  // namespace tabrivo::app
