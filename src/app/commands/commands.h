// Registration of the commands, one function per subsystem, so each
// subsystem's wiring sits in one file beside the others.
#pragma once

#include "app/command_table.h"

namespace tabrivo::app {

void register_all_commands(CommandTable& table);

void register_intake_commands(CommandTable& table);      // get_file_info, suggest_balance_style, read_excel_file
void register_sheet_commands(CommandTable& table);       // open_sheet, get_sheet_rows, release_sheet, check/confirm_mapping, trust_sheet
void register_recognition_commands(CommandTable& table);  // recognize_sheet
void register_cleaning_commands(CommandTable& table);    // the four cleaning_* commands
void register_template_commands(CommandTable& table);    // get_config, save_config, get_remembered_mapping, get/save_preferences
void register_generation_commands(CommandTable& table);  // save_excel_file, list_output_files, open_output
void register_store_commands(CommandTable& table);       // clear_data, clear_readed_excel_file, get_conversion
void register_help_commands(CommandTable& table);        // open_file
void register_update_commands(CommandTable& table);      // request_version

// The data event of each sheet type; nothing for any other text.
std::string_view data_event_for(std::string_view sheet_type);

// The work of a command whose subsystem is not built yet: rejects the call
// with a text saying so, instead of pretending to succeed.
[[noreturn]] void reject_not_available(std::string_view command);

}  // namespace tabrivo::app
