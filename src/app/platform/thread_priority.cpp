#include "app/platform/thread_priority.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/log.h"

namespace tabrivo::app {
namespace {

// On Linux a nice value belongs to a thread, not the process: PRIO_PROCESS
// with a thread id changes only that thread (and what it starts later).
id_t this_thread_id() noexcept { return static_cast<id_t>(gettid()); }

}  // namespace

void lower_this_threads_priority() noexcept {
  const int current = this_threads_nice();
  if (setpriority(PRIO_PROCESS, this_thread_id(), current + kBackgroundNiceIncrement) != 0) {
    const int cause = errno;
    try {
      common::log_warning(fmt::format("background thread priority not lowered: {}", std::strerror(cause)));
    } catch (...) {
      // Out of memory for the log line: the job still runs.
    }
  }
}

int this_threads_nice() noexcept {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, this_thread_id());
  return errno == 0 ? nice : 0;
}

}  // namespace tabrivo::app
