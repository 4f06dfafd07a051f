#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {

void register_template_commands(CommandTable& table) {
  table.add(std::string(names::kGetConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              arguments.string("filePath");
              arguments.string("sheetType");
              return BoundCommand{[]() -> Json { reject_not_available(names::kGetConfig); }};
            });

  table.add(std::string(names::kSaveConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              arguments.string("fileName");
              arguments.string("sheetName");
              arguments.array("columns");
              arguments.object("clearing");
              arguments.array("borrowing");
              arguments.boolean("checkbox");
              return BoundCommand{[]() -> Json { reject_not_available(names::kSaveConfig); }};
            });
}

}  // namespace tabrivo::app
