#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/version.h"
#include "update/version_check.h"

namespace tabrivo::app {

void register_update_commands(CommandTable& table) {
  // A failing check takes up to six seconds; as a task it holds up nothing else.
  table.add(std::string(names::kRequestVersion), Runs::Task,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[]() -> Json {
                const update::VersionReply reply =
                    update::request_version(update::UpdateSettings::from_environment(), kVersion);
                return static_cast<int>(reply);
              }};
            });

  // {"download": ..., "videoTutorial": ...}; "" where the build names no page.
  table.add(std::string(names::kGetWebAddresses), Runs::EventLoop,
            [](const Arguments&, const CommandContext&) {
              return BoundCommand{[]() -> Json {
                const update::ProductPages pages = update::ProductPages::from_environment();
                Json reply = Json::object();
                reply["download"] = pages.download;
                reply["videoTutorial"] = pages.video_tutorial;
                return reply;
              }};
            });
}

}  // namespace tabrivo::app
