/*
 * Wraps each event in a JSON message, with a large payload replaced by a blob id. Delivery,
 * queueing and the draining in set_ready share one lock, so a new message cannot overtake a held
 * one.
 */
#include "app/bridge/event_relay.h"

#include "common/json.h"

namespace tabrivo::app {

EventRelay::EventRelay(BlobStore& blobs, std::function<void(std::string message)> deliver)
    : blobs_(blobs), deliver_(std::move(deliver)) {}

void EventRelay::emit(std::string_view event, std::string payload_json) {
  std::string message = R"({"event":)" + Json(std::string(event)).dump();
  if (payload_json.size() > kInlinePayloadLimit) {
    message += R"(,"blob":)" + Json(blobs_.put(std::move(payload_json))).dump() + "}";
  } else {
    // The payload is spliced in as it stands, so it must already be valid JSON.
    message += R"(,"payload":)" + payload_json + "}";
  }
  const std::lock_guard lock(mutex_);
  if (ready_) {
    deliver_(std::move(message));
  } else {
    held_.push_back(std::move(message));
  }
}

void EventRelay::set_ready(bool ready) {
  const std::lock_guard lock(mutex_);
  ready_ = ready;
  if (!ready_) return;
  while (!held_.empty()) {
    deliver_(std::move(held_.front()));
    held_.pop_front();
  }
}

std::size_t EventRelay::held_count() const {
  const std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace tabrivo::app
