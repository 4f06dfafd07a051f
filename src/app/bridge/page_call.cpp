/*
 * Turns a page's argument text into Arguments and hands the call to the command table. Text that
 * does not parse is answered here through reply and never reaches the table. Valid JSON that is
 * not an object passes this step and is rejected by dispatch.
 */
#include "app/bridge/page_call.h"

#include <fmt/format.h>

#include "common/json_document.h"
#include "common/log.h"

namespace tabrivo::app {

std::optional<Arguments> parse_page_arguments(std::string_view name,
                                              std::string_view arguments_json,
                                              std::string& rejection) {
  if (arguments_json.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    arguments_json = "{}";
  }
  try {
    auto document = common::JsonDocument::parse(arguments_json);
    // The pointer is copied, because root() is still read through it in the same list.
    return Arguments{std::string(name), document, document->root()};
  } catch (const common::JsonParseError& error) {
    // The parser's own message goes to the log only; the page gets the shorter text.
    common::log_warning(fmt::format("{}: arguments are not JSON: {}", name, error.what()));
    rejection = fmt::format("command {}: the arguments are not valid JSON", name);
    return std::nullopt;
  }
}

void dispatch_page_call(CommandTable& table, EventSink& events, std::string_view name,
                        std::string_view arguments_json, CommandTable::ReplyCallback reply) {
  std::string rejection;
  const auto arguments = parse_page_arguments(name, arguments_json, rejection);
  if (!arguments) {
    reply(CommandReply{false, std::move(rejection)});
    return;
  }
  table.dispatch(name, *arguments, events, std::move(reply));
}

}  // namespace tabrivo::app
