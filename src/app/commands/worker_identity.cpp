/*
 * Compares the conversion a call names with the current one before a worker starts, and gives the
 * worker's job a way to repeat that comparison while it runs.
 */
#include "app/commands/worker_identity.h"

#include <fmt/format.h>

#include "common/log.h"
#include "store/conversion_store.h"

namespace tabrivo::app {

bool names_old_conversion(const Arguments& arguments, std::uint64_t current) {
  const auto named = arguments.optional_count("conversion");
  // A call that names no conversion is never old; with 4 current, a call naming 3 is.
  if (!named || *named == current) return false;
  common::log_info(fmt::format("{}: conversion {} was abandoned (now {}), nothing done",
                               arguments.command(), *named, current));
  return true;
}

WorkerJob identified_job(const Arguments& arguments, const CommandContext& context,
                         std::string error_event, std::function<void(EventSink&)> work,
                         std::uint64_t conversion) {
  WorkerJob job{std::move(error_event), std::move(work)};
  job.request_id = arguments.optional_string("requestId").value_or(std::string());
  // Asks the store anew each time, so a change of conversion during the work shows.
  job.still_current = [&store = context.store, conversion] { return store.conversion() == conversion; };
  return job;
}

BoundCommand nothing_to_do() {
  return BoundCommand{[] { return Json(); }};
}

}  // namespace tabrivo::app
