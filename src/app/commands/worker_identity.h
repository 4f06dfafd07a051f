// Ties a worker (read_excel_file, the cleanings) to the call that asked for
// it and to the conversion it belongs to. Both are optional arguments, so
// callers that send neither work as before:
//   "requestId": any text; every event of the worker echoes it;
//   "conversion": the conversion the caller believes current (get_conversion);
//     when it is no longer current the call starts nothing and sends nothing.
// A worker whose conversion is abandoned while it runs sends nothing either.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/command_table.h"

namespace tabrivo::app {

// True when the call names a conversion that is no longer the current one.
bool names_old_conversion(const Arguments& arguments, std::uint64_t current);

// The job for `work`, bound to the caller's request id and to `conversion`.
WorkerJob identified_job(const Arguments& arguments, const CommandContext& context,
                         std::string error_event, std::function<void(EventSink&)> work,
                         std::uint64_t conversion);

// The reply of a call that names an abandoned conversion: accepted, no worker.
BoundCommand nothing_to_do();

}  // namespace tabrivo::app
