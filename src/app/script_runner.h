// The headless transport: JSON Lines in, JSON Lines out, over the same
// command table as the window.
//
// Input: one {"command": "<name>", "args": {...}} per line, taken in order.
// Output, one object per line, in the order things happen:
//   {"event": "<name>", "payload": <json>}      every event of the call
//   {"command": "<name>", "reply": <json>}      the reply
//   {"command": "<name>", "rejected": "<text>"} a rejection
// A line is finished (reply sent and, for a worker command, its outcome event
// sent) before the next is read. Returns 0 at the end of input, 2 at a line
// that is not an object with a string "command" (nothing after it runs).
#pragma once

#include <iosfwd>

#include "app/command_table.h"

namespace tabrivo::app {

int run_script(std::istream& input, std::ostream& output, std::ostream& errors,
               CommandTable& table);

}  // namespace tabrivo::app
