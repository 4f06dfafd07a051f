#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {

void register_generation_commands(CommandTable& table) {
  table.add(std::string(names::kSaveExcelFile), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              arguments.string("selectType");
              arguments.string("filePath");
              return BoundCommand{[]() -> Json { reject_not_available(names::kSaveExcelFile); }};
            });
}

}  // namespace tabrivo::app
