#include "app/event_sink.h"

#include "common/json.h"

namespace tabrivo::app {

void emit_text(EventSink& sink, std::string_view event, std::string_view text) {
  // Texts come from our own messages and from workbook contents; replace
  // invalid UTF-8 rather than fail, so the event always goes out.
  sink.emit(event, Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace tabrivo::app
