#include <fmt/format.h>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/platform/open_in_desktop.h"
#include "app/platform/written_outputs.h"
#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "generation/generation_run.h"
#include "generation/output_naming.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

std::string_view event_name(generation::RunEvent event) {
  switch (event) {
    case generation::RunEvent::Progress:
      return names::kWriteProgress;
    case generation::RunEvent::Checks:
      return names::kGenerationChecks;
    case generation::RunEvent::Error:
      return names::kWriteError;
    case generation::RunEvent::WarningFinish:
      return names::kWarringFinish;
    case generation::RunEvent::CleanFinish:
      return names::kChangeFinish;
  }
  return names::kWriteError;
}

// The outputs and the report a run's checks event names become the files
// open_output may show.
void remember_outputs(std::string_view checks_event) {
  try {
    const Json event = Json::parse(checks_event);
    std::vector<std::filesystem::path> files;
    for (const auto& output : event.value("outputs", Json::array())) {
      if (output.is_string()) files.push_back(common::path_from_utf8(output.get<std::string>()));
    }
    if (const auto report = event.find("report"); report != event.end() && report->is_string()) {
      files.push_back(common::path_from_utf8(report->get<std::string>()));
    }
    written_outputs().remember(files);
  } catch (const Json::exception& error) {
    common::log_error(std::string("save_excel_file: the checks event does not read: ") + error.what());
  }
}

constexpr std::string_view kNotWrittenHere = "只能打开本程序生成的文件：“{}”不是本次运行生成的文件。";

}  // namespace

void register_generation_commands(CommandTable& table) {
  // The numbered files a run to this path would replace or leave beside its
  // own, so the page can ask before "生成前端数据" starts.
  table.add(std::string(names::kListOutputFiles), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              return BoundCommand{[path = arguments.string("filePath")] {
                Json files = Json::array();
                for (const auto& file : generation::OutputNames::from_save_path(path).existing_files()) {
                  files.push_back(common::utf8_of(file));
                }
                return files;
              }};
            });

  table.add(std::string(names::kSaveExcelFile), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              std::string style = arguments.string("selectType");
              std::string path = arguments.string("filePath");
              // The run occupies its task until it ends and has sent its last
              // event; only then does the command reply.
              return BoundCommand{[style = std::move(style), path = std::move(path),
                                   &events = context.events, &store = context.store]() -> Json {
                generation::run_generation(
                    store.lock_for_generation(), style, path,
                    [&events](generation::RunEvent event, std::string_view text) {
                      // The checks event carries a JSON object, the others a text.
                      if (event == generation::RunEvent::Checks) {
                        remember_outputs(text);
                        events.emit(event_name(event), std::string(text));
                      } else {
                        emit_text(events, event_name(event), text);
                      }
                    });
                return Json();
              }};
            });

  // Shows a file a generation run of this program wrote ("folder": its
  // folder, else the file itself); any other path is refused.
  table.add(std::string(names::kOpenOutput), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              return BoundCommand{[path = arguments.string("path"), folder = arguments.boolean("folder")]() -> Json {
                const std::filesystem::path file = common::path_from_utf8(path);
                if (!written_outputs().contains(file)) {
                  throw common::DisplayError(fmt::format(fmt::runtime(kNotWrittenHere), path),
                                             "open_output: not an output of this program: " + path);
                }
                open_in_desktop(folder ? file.parent_path() : file);
                return nullptr;
              }};
            });
}

}  // namespace tabrivo::app
