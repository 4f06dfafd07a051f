/*
 * Turns a dispatched command into a blocking call: the sink gathers the events, from whatever
 * thread sends them, until the settled callback releases the waiting caller.
 */
#include "app/convert/command_caller.h"

#include <future>
#include <mutex>

#include "common/json_document.h"

namespace tabrivo::app::convert {
namespace {

class CollectingSink final : public EventSink {
 public:
  explicit CollectingSink(const std::function<void(const ReceivedEvent&)>& on_event)
      : on_event_(on_event) {}

  void emit(std::string_view event, std::string payload_json) override {
    const std::lock_guard lock(mutex_);
    events_.push_back(ReceivedEvent{std::string(event), std::move(payload_json)});
    // Runs under the lock, so calls do not overlap; the callback must not emit into this sink,
    // whose mutex it would wait for.
    if (on_event_) on_event_(events_.back());
  }

  std::vector<ReceivedEvent> take() {
    const std::lock_guard lock(mutex_);
    return std::move(events_);
  }

 private:
  std::mutex mutex_;
  // Refers to the caller's function, which must outlive the sink.
  const std::function<void(const ReceivedEvent&)>& on_event_;
  std::vector<ReceivedEvent> events_;
};

}  // namespace

CallOutcome CommandCaller::call(std::string_view name, std::string arguments_json,
                                const std::function<void(const ReceivedEvent&)>& on_event) {
  const auto document = common::JsonDocument::parse_owned(std::move(arguments_json));
  const Arguments arguments{std::string(name), document, document->root()};

  CollectingSink sink(on_event);
  CallOutcome outcome;
  std::promise<void> settled;
  table_.dispatch(
      name, arguments, sink, [&outcome](CommandReply reply) { outcome.reply = std::move(reply); },
      [&settled] { settled.set_value(); });
  // The callbacks refer to locals of this function, so it must not return before the command has
  // settled.
  settled.get_future().wait();
  outcome.events = sink.take();
  return outcome;
}

}  // namespace tabrivo::app::convert
