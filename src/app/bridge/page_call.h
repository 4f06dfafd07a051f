// A command call as the page transports receive it: the name and the
// argument object as JSON text (a grid argument can be 100 MB, so it is
// parsed once, in place, by simdjson).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/command_table.h"

namespace tabrivo::app {

// Parses `arguments_json` (empty text means {}). Text that is not JSON gives
// nothing and sets `rejection` to the call's rejection text.
std::optional<Arguments> parse_page_arguments(std::string_view name,
                                              std::string_view arguments_json,
                                              std::string& rejection);

// Parses and dispatches on the calling thread.
void dispatch_page_call(CommandTable& table, EventSink& events, std::string_view name,
                        std::string_view arguments_json, CommandTable::ReplyCallback reply);

}  // namespace tabrivo::app
