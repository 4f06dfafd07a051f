// The update server's answer: {"code": 0-255, "data": "<version>",
// "message": "<text>"}. All three members are required; others are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabrivo::update {

struct ResponseData {
  std::uint8_t code = 0;  // the server's status; not used
  std::string data;       // the latest published version text
  std::string message;    // a text from the server; not used
};

// Nothing when the text is not JSON or not an object of that shape.
std::optional<ResponseData> parse_response_data(std::string_view text);

}  // namespace tabrivo::update
