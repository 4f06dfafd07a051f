// Test transports for the command table: an event sink that records what it
// is sent (from any thread) and a synchronous call helper that waits until
// the call has settled (reply sent and, for worker commands, outcome sent).
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "common/json_document.h"

namespace tabrivo::testing {

struct RecordedEvent {
  std::string name;
  std::string payload_json;
};

class RecordingSink final : public app::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    // Notify under the lock: a test may destroy the sink as soon as its wait
    // returns, which can only happen after this unlock.
    const std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
    changed_.notify_all();
  }

  std::vector<RecordedEvent> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

  // Waits until at least `count` events have arrived; false on time-out.
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

inline app::Arguments parse_arguments(std::string command, std::string_view args_json) {
  auto document = common::JsonDocument::parse(args_json);
  const auto root = document->root();
  return app::Arguments(std::move(command), std::move(document), root);
}

// Dispatches one call and waits until it has settled.
inline app::CommandReply call(app::CommandTable& table, app::EventSink& sink,
                              const std::string& name, std::string_view args_json = "{}") {
  std::promise<app::CommandReply> reply;
  std::promise<void> settled;
  table.dispatch(name, parse_arguments(name, args_json), sink,
                 [&](app::CommandReply value) { reply.set_value(std::move(value)); },
                 [&] { settled.set_value(); });
  settled.get_future().wait();
  return reply.get_future().get();
}

}  // namespace tabrivo::testing
