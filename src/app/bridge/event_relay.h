// The event sink of the page transports (window and browser mode). Turns an
// event into one bridge message for the page:
//   {"event":"<name>","payload":<json>}   payload up to kInlinePayloadLimit
//   {"event":"<name>","blob":"<id>"}      larger: the page fetches blob <id>
// and holds messages back until the page says it is ready, because events
// sent before the page script runs would be lost.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "app/bridge/blob_store.h"
#include "app/event_sink.h"

namespace tabrivo::app {

inline constexpr std::size_t kInlinePayloadLimit = 64 * 1024;

class EventRelay final : public EventSink {
 public:
  // `deliver` gets each message in order; it is called with the relay's lock
  // held and from any thread, so it must only queue or post, never block.
  EventRelay(BlobStore& blobs, std::function<void(std::string message)> deliver);

  void emit(std::string_view event, std::string payload_json) override;

  // Ready: delivers the held messages, then delivers as they come.
  // Not ready (the page is reloading or has no listener yet): holds them.
  void set_ready(bool ready);
  std::size_t held_count() const;

 private:
  BlobStore& blobs_;
  std::function<void(std::string)> deliver_;
  mutable std::mutex mutex_;
  bool ready_ = false;
  std::deque<std::string> held_;
};

}  // namespace tabrivo::app
