/*
 * Runs posted tasks on a fixed-size pool of threads.
 */
#include "app/task_runtime.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <thread>

namespace tabrivo::app {

TaskRuntime::TaskRuntime(std::size_t threads) : pool_(threads) {}

// Waits for posted tasks; without it the pool's own destructor would stop and drop those still
// queued.
TaskRuntime::~TaskRuntime() { pool_.join(); }

void TaskRuntime::post(std::function<void()> task) { boost::asio::post(pool_, std::move(task)); }

std::size_t TaskRuntime::default_thread_count() noexcept {
  // hardware_concurrency() may return 0; the result is then 4.
  return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

}  // namespace tabrivo::app
