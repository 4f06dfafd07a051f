#include <fmt/format.h>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/remembered_layouts.h"
#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "intake/workbook.h"
#include "sheets/sheet_cache.h"
#include "templates/mapping_template.h"
#include "templates/mapping_template_file.h"
#include "templates/user_preferences.h"

namespace tabrivo::app {
namespace {

constexpr int kFound = 200;
constexpr int kNotFound = 201;

// Whether `sheet` is the first sheet of the workbook at `file_path`, which a
// template saved for the path alone (before sheets were listed one by one)
// was made for. A workbook that does not open has no first sheet.
bool is_first_sheet(const std::string& file_path, const std::string& sheet) {
  try {
    const auto names = intake::list_sheet_names(common::path_from_utf8(file_path));
    return !names.empty() && names.front() == sheet;
  } catch (const std::exception& error) {
    common::log_info(fmt::format("get_config: sheets of {} not listed: {}", file_path, error.what()));
    return false;
  }
}

// [200, template] or [201, null]; never a rejection, since the pages treat
// every failure to find a template alike.
Json get_config(const std::string& file_path, const std::string& sheet, const std::string& sheet_type) {
  try {
    const auto file = templates::MappingTemplateFile::in_data_folder();
    if (std::optional<Json> found =
            file.find(file_path, sheet, sheet_type, [&] { return is_first_sheet(file_path, sheet); })) {
      return Json::array({kFound, std::move(*found)});
    }
  } catch (const common::DisplayError& error) {
    common::log_warning(fmt::format("get_config: {} ({})", error.what(), error.detail()));
  }
  return Json::array({kNotFound, nullptr});
}

// The page's direction preset and prefix overrides, as the template keeps
// them; checked when the template is built.
Json direction_members(const Arguments& arguments) {
  return Json{{"direction_preset", arguments.optional_json("direction_preset")},
              {"direction_overrides", arguments.optional_json("direction_overrides")}};
}

}  // namespace

void register_template_commands(CommandTable& table) {
  table.add(std::string(names::kGetConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              // "sheet" is optional: without it the template of the path alone.
              return BoundCommand{[file_path = arguments.string("filePath"),
                                   sheet = arguments.optional_string("sheet").value_or(std::string()),
                                   sheet_type = arguments.string("sheetType")] {
                return get_config(file_path, sheet, sheet_type);
              }};
            });

  // The mapping remembered for the layout of a kept sheet, or null; like
  // get_config never a rejection once the handle is known.
  table.add(std::string(names::kGetRememberedMapping), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              return BoundCommand{[sheet = context.sheets.find(arguments.string("handle")),
                                   sheet_type = arguments.string("sheetType"),
                                   balance_style = arguments.string("balanceStyle")] {
                try {
                  return remembered_mapping_for(*sheet, sheet_type, balance_style);
                } catch (const std::exception& error) {
                  common::log_warning(fmt::format("get_remembered_mapping: {}", error.what()));
                  return Json();
                }
              }};
            });

  table.add(std::string(names::kSaveConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              // Type checks first, so a wrong argument rejects before anything runs.
              arguments.array("columns");
              arguments.object("clearing");
              arguments.array("borrowing");
              const bool has_steps = arguments.optional_array("steps").has_value();
              // "sheetName" is the sheet type, as the pages have always sent it;
              // "sheet", the optional sheet name.
              return BoundCommand{[file_path = arguments.string("fileName"),
                                   sheet = arguments.optional_string("sheet").value_or(std::string()),
                                   sheet_type = arguments.string("sheetName"),
                                   columns = arguments.json("columns"),
                                   clearing = arguments.json("clearing"),
                                   borrowing = arguments.json("borrowing"),
                                   checkbox = arguments.boolean("checkbox"),
                                   steps = has_steps ? arguments.json("steps") : Json(),
                                   directions = direction_members(arguments)] {
                Json mapping_template =
                    templates::build_mapping_template(columns, clearing, borrowing, checkbox, steps, directions);
                templates::MappingTemplateFile::in_data_folder().save(
                    file_path, sheet, sheet_type, std::move(mapping_template));
                return Json();
              }};
            });

  // What the pages remember between runs (templates/user_preferences.h);
  // an unreadable file reads as nothing remembered.
  table.add(std::string(names::kGetPreferences), Runs::Task,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[] {
                try {
                  return templates::preferences_json(templates::UserPreferences::in_data_folder().read());
                } catch (const std::exception& error) {
                  common::log_warning(fmt::format("get_preferences: {}", error.what()));
                  return templates::preferences_json({});
                }
              }};
            });

  // {"statementsAgreed"?: bool, "lastFolder"?: text}; members left out stay.
  table.add(std::string(names::kSavePreferences), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              templates::PreferencesChange change{arguments.optional_boolean("statementsAgreed"),
                                                  arguments.optional_string("lastFolder")};
              return BoundCommand{[change = std::move(change)] {
                templates::UserPreferences::in_data_folder().change(change);
                return Json();
              }};
            });
}

}  // namespace tabrivo::app
