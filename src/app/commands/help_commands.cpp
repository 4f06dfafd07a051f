#include "app/command_names.h"
#include "app/commands/commands.h"
#include "help/embedded_help_file.h"
#include "help/help_settings.h"
#include "help/help_viewer.h"

namespace tabrivo::app {

void register_help_commands(CommandTable& table) {
  // The viewer is waited for on a pool thread, so the window stays responsive.
  table.add(std::string(names::kOpenFile), Runs::Task,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[]() -> Json {
                help::help_viewer().show(help::HelpSettings::from_environment(),
                                         help::embedded_help_file());
                return nullptr;
              }};
            });
}

}  // namespace tabrivo::app
