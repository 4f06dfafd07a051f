// The task runtime: a pool of threads for the asynchronous commands, with
// timers available through its executor. Created first at start-up.
#pragma once

#include <boost/asio/thread_pool.hpp>

#include <functional>

namespace tabrivo::app {

class TaskRuntime {
 public:
  // Throws std::system_error when its threads cannot be started.
  explicit TaskRuntime(std::size_t threads);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void post(std::function<void()> task);
  boost::asio::thread_pool::executor_type executor() noexcept { return pool_.get_executor(); }

  // A pool size that leaves room for a generation run (which keeps one
  // thread busy until it ends) beside scans and template saves.
  static std::size_t default_thread_count() noexcept;

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace tabrivo::app
