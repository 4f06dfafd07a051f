#include <fmt/format.h>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "common/display_error.h"
#include "common/log.h"
#include "templates/mapping_template.h"
#include "templates/mapping_template_file.h"

namespace tabrivo::app {
namespace {

constexpr int kFound = 200;
constexpr int kNotFound = 201;

// [200, template] or [201, null]; never a rejection, since the pages treat
// every failure to find a template alike.
Json get_config(const std::string& file_path, const std::string& sheet_type) {
  try {
    const auto file = templates::MappingTemplateFile::in_data_folder();
    if (std::optional<Json> found = file.find(file_path, sheet_type)) {
      return Json::array({kFound, std::move(*found)});
    }
  } catch (const common::DisplayError& error) {
    common::log_warning(fmt::format("get_config: {} ({})", error.what(), error.detail()));
  }
  return Json::array({kNotFound, nullptr});
}

}  // namespace

void register_template_commands(CommandTable& table) {
  table.add(std::string(names::kGetConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              return BoundCommand{[file_path = arguments.string("filePath"),
                                   sheet_type = arguments.string("sheetType")] {
                return get_config(file_path, sheet_type);
              }};
            });

  table.add(std::string(names::kSaveConfig), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              // Type checks first, so a wrong argument rejects before anything runs.
              arguments.array("columns");
              arguments.object("clearing");
              arguments.array("borrowing");
              return BoundCommand{[file_path = arguments.string("fileName"),
                                   sheet_type = arguments.string("sheetName"),
                                   columns = arguments.json("columns"),
                                   clearing = arguments.json("clearing"),
                                   borrowing = arguments.json("borrowing"),
                                   checkbox = arguments.boolean("checkbox")] {
                Json mapping_template =
                    templates::build_mapping_template(columns, clearing, borrowing, checkbox);
                templates::MappingTemplateFile::in_data_folder().save(
                    file_path, sheet_type, std::move(mapping_template));
                return Json();
              }};
            });
}

}  // namespace tabrivo::app
