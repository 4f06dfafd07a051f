/*
 * Turns the answer's text into a ResponseData without throwing on malformed JSON. The checks build
 * on each other: the text must parse to an object, the members must exist, and then their types
 * must fit.
 */
#include "update/response_data.h"

#include "common/json.h"

namespace tabrivo::update {
namespace {

std::optional<std::uint8_t> status_code(const Json& value) {
  // The range is tested on the 64-bit value before narrowing, so 256 gives nothing instead of
  // wrapping to 0. A fraction such as 200.0 gives nothing either.
  if (value.is_number_unsigned()) {
    const auto code = value.get<std::uint64_t>();
    if (code <= 255) return static_cast<std::uint8_t>(code);
  } else if (value.is_number_integer()) {
    const auto code = value.get<std::int64_t>();
    if (code >= 0 && code <= 255) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ResponseData> parse_response_data(std::string_view text) {
  const Json answer = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;

  const auto code = answer.find("code");
  const auto data = answer.find("data");
  const auto message = answer.find("message");
  if (code == answer.end() || data == answer.end() || message == answer.end()) return std::nullopt;
  const std::optional<std::uint8_t> status = status_code(*code);
  if (!status || !data->is_string() || !message->is_string()) return std::nullopt;
  return ResponseData{*status, data->get<std::string>(), message->get<std::string>()};
}

}  // namespace tabrivo::update
