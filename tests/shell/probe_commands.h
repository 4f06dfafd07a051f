// Commands that exist only in the shell's test programs: they let a page
// drive every path of the bridge (replies from the event loop and the task
// pool, events from worker threads, a large grid each way).
#pragma once

#include <string>

#include "app/command_table.h"

namespace tabrivo::app::testing {

// probe_echo {value}             replies value (event loop)
// probe_task_echo {value}        replies value (task pool)
// probe_emit {event, count}      null; a worker sends `count` events 0..count-1
// probe_fail {text}              null; the worker fails, probe_error carries text
// probe_grid {rows, columns}     null; a worker sends probe_grid with a SheetGrid
// probe_grid_check {data}        replies {rows, columns, matches}: whether data
//                                equals the grid probe_grid sends for its size
void register_probe_commands(CommandTable& table);

// The SheetGrid probe_grid sends, as JSON text.
std::string probe_grid_json(std::size_t rows, std::size_t columns);

}  // namespace tabrivo::app::testing
