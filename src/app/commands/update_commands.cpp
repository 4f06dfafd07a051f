#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {

void register_update_commands(CommandTable& table) {
  table.add(std::string(names::kRequestVersion), Runs::Task,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[]() -> Json { reject_not_available(names::kRequestVersion); }};
            });
}

}  // namespace tabrivo::app
