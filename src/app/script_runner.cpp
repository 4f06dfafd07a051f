/*
 * Reads commands line by line, dispatches each to the table and waits until it has settled before
 * reading the next. Events and replies go through one shared LineWriter, whose lock keeps lines
 * from different threads apart. Bad input ends the run with a message on the error stream, so the
 * output holds JSON lines only.
 */
#include "app/script_runner.h"

#include <fmt/format.h>

#include <future>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>

#include "common/json_document.h"

namespace tabrivo::app {
namespace {

// Writes whole lines; workers and pool threads write through it concurrently.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}

  // `head` must leave its object open, because the closing brace is added here:
  // {"event":"x","payload": followed by 1 becomes {"event":"x","payload":1}. The flush lets a
  // reader on a pipe see each line at once.
  void write(std::string_view head, std::string_view value) {
    const std::lock_guard lock(mutex_);
    out_ << head << value << "}\n";
    out_.flush();
  }

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

class ScriptEventSink final : public EventSink {
 public:
  explicit ScriptEventSink(LineWriter& writer) : writer_(writer) {}

  // The payload is inserted as it is, so it must already be valid JSON on one line.
  void emit(std::string_view event, std::string payload_json) override {
    writer_.write(fmt::format(R"({{"event":{},"payload":)", Json(std::string(event)).dump()),
                  payload_json);
  }

 private:
  LineWriter& writer_;
};

// Replaces invalid UTF-8 instead of throwing, so a damaged text still gives a readable line.
std::string json_quoted(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

int run_script(std::istream& input, std::ostream& output, std::ostream& errors,
               CommandTable& table) {
  LineWriter writer(output);
  ScriptEventSink sink(writer);
  // Arguments of lines without "args" are read from this empty object.
  const auto empty_document = common::JsonDocument::parse("{}");

  std::string line;
  for (std::size_t line_number = 1; std::getline(input, line); ++line_number) {
    // Blank lines are skipped but still counted, so the line numbers in messages match the input.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;

    std::shared_ptr<const common::JsonDocument> document;
    try {
      document = common::JsonDocument::parse(line);
    } catch (const common::JsonParseError& error) {
      errors << fmt::format("tabrivo script: line {}: not valid JSON ({})\n", line_number,
                            error.what());
      return 2;
    }
    simdjson::dom::object object;
    std::string_view name;
    // simdjson's get() returns an error code, so a true value here means failure.
    if (document->root().get_object().get(object) || object["command"].get_string().get(name)) {
      errors << fmt::format(
          "tabrivo script: line {}: expected an object with a string \"command\"\n", line_number);
      return 2;
    }

    simdjson::dom::element args_value;
    // Elements point into their parsed document, so the arguments carry the document that
    // `args_value` belongs to.
    auto args_document = document;
    if (object["args"].get(args_value)) {
      args_document = empty_document;
      args_value = empty_document->root();
    }
    const Arguments arguments{std::string(name), args_document, args_value};

    std::promise<void> settled;
    const std::string head = fmt::format(R"({{"command":{},)", json_quoted(name));
    table.dispatch(
        name, arguments, sink,
        [&writer, &head](CommandReply reply) {
          if (reply.accepted) {
            writer.write(head + R"("reply":)", reply.text);
          } else {
            writer.write(head + R"("rejected":)", json_quoted(reply.text));
          }
        },
        [&settled] { settled.set_value(); });
    // The callbacks hold references to `head` and `settled`, which live only in this pass of the
    // loop; waiting here keeps them alive until the command has settled.
    settled.get_future().wait();
  }
  return 0;
}

}  // namespace tabrivo::app
