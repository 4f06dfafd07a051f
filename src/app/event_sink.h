// Where events go: the window, the headless script runner or the HTTP
// server each implement this. Workers call it from any thread and never
// touch a transport directly.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::app {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // Sends `event` with its payload, given as JSON text, to every listener.
  // Safe to call from any thread. An event that cannot be delivered (the
  // window is gone) is dropped.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

// Sends a text payload (the JSON string of `text`).
void emit_text(EventSink& sink, std::string_view event, std::string_view text);

}  // namespace tabrivo::app
