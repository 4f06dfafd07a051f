#include "app/command_names.h"
#include "app/commands/commands.h"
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
                        events.emit(event_name(event), std::string(text));
                      } else {
                        emit_text(events, event_name(event), text);
                      }
                    });
                return Json();
              }};
            });
}

}  // namespace tabrivo::app
