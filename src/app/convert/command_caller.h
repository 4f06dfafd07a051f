// Calls one command of the command table and waits until it has settled
// (replied and, for a worker command, sent its outcome event), collecting
// its events as the page would receive them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"

namespace tabrivo::app::convert {

struct ReceivedEvent {
  std::string name;
  std::string payload_json;
};

struct CallOutcome {
  CommandReply reply;
  std::vector<ReceivedEvent> events;
};

class CommandCaller {
 public:
  explicit CommandCaller(CommandTable& table) : table_(table) {}

  // `arguments_json` is the argument object as JSON text, freed once it is
  // parsed. `on_event` sees every event as it arrives, on whatever thread
  // sends it.
  CallOutcome call(std::string_view name, std::string arguments_json,
                   const std::function<void(const ReceivedEvent&)>& on_event = {});

 private:
  CommandTable& table_;
};

}  // namespace tabrivo::app::convert
