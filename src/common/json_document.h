// A parsed JSON text that owns its parser. Command arguments and script lines
// are parsed once with simdjson (a grid argument can be 100 MB; a generic DOM
// of millions of cells would cost ten times as long) and read in place;
// small members are converted to Json where convenient.
#pragma once

#include <simdjson.h>

#include <memory>
#include <stdexcept>
#include <string_view>

#include "common/json.h"

namespace tabrivo::common {

class JsonParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonDocument {
 public:
  // Throws JsonParseError with simdjson's description of what is wrong.
  static std::shared_ptr<const JsonDocument> parse(std::string_view text);
  // The same for a text the caller gives up: it is parsed in place when it
  // has room for simdjson's padding, and freed before this returns, so a
  // large argument is not held twice while it is read.
  static std::shared_ptr<const JsonDocument> parse_owned(std::string text);

  simdjson::dom::element root() const noexcept { return root_; }

 private:
  JsonDocument() = default;
  // Only the parsed document is kept: the parser's working buffers (the
  // padded input and an index of every structural character, together
  // larger than the text) are freed once the text is parsed.
  simdjson::dom::document document_;
  simdjson::dom::element root_;
};

// Converts a parsed value (and everything below it) to Json, keeping key order.
Json to_json(simdjson::dom::element value);

}  // namespace tabrivo::common
