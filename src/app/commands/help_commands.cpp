#include "app/command_names.h"
#include "app/commands/commands.h"

namespace tabrivo::app {

void register_help_commands(CommandTable& table) {
  // The viewer is waited for on a pool thread, so the window stays responsive.
  table.add(std::string(names::kOpenFile), Runs::Task,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[]() -> Json { reject_not_available(names::kOpenFile); }};
            });
}

}  // namespace tabrivo::app
