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

  simdjson::dom::element root() const noexcept { return root_; }

 private:
  JsonDocument() = default;
  simdjson::dom::parser parser_;
  simdjson::dom::element root_;
};

// Converts a parsed value (and everything below it) to Json, keeping key order.
Json to_json(simdjson::dom::element value);

}  // namespace tabrivo::common
