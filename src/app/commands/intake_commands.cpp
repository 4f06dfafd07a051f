#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {

void register_intake_commands(CommandTable& table) {
  table.add(std::string(names::kGetFileInfo), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              arguments.string("folderPath");
              return BoundCommand{[]() -> Json { reject_not_available(names::kGetFileInfo); }};
            });

  table.add(std::string(names::kReadExcelFile), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext&) {
              arguments.string("path");
              arguments.string("sheet");
              arguments.string("sheetType");
              return BoundCommand{[]() -> Json { reject_not_available(names::kReadExcelFile); }};
            });
}

}  // namespace tabrivo::app
