/*
 * Hands one command table to nine registration functions in turn, and offers a shared refusal for
 * commands: a DisplayError whose text names the command.
 */
#include <fmt/format.h>

#include "app/commands/commands.h"
#include "common/display_error.h"

namespace tabrivo::app {

void register_all_commands(CommandTable& table) {
  register_intake_commands(table);
  register_sheet_commands(table);
  register_recognition_commands(table);
  register_cleaning_commands(table);
  register_template_commands(table);
  register_generation_commands(table);
  register_store_commands(table);
  register_help_commands(table);
  register_update_commands(table);
}

// Never returns normally; control always leaves by an exception.
void reject_not_available(std::string_view command) {
  throw common::DisplayError(fmt::format("command {} is not available in this build yet", command));
}

}  // namespace tabrivo::app
