/*
 * Looks up members of a call's JSON argument object and converts them to C++ values. The typed
 * getters share one lookup that checks presence and then type, which is what makes their unchecked
 * value_unsafe calls valid. The optional getters test presence first, so an absent key gives
 * nothing, while an explicit JSON null counts as present and fails the type check. Returned arrays
 * and objects are views into the parsed document and must not outlive it.
 */
#include "app/arguments.h"

#include <fmt/format.h>

namespace tabrivo::app {

using simdjson::dom::element_type;

Arguments::Arguments(std::string command, std::shared_ptr<const common::JsonDocument> document,
                     simdjson::dom::element value)
    : command_(std::move(command)), document_(std::move(document)), value_(value) {}

bool Arguments::is_object() const noexcept { return value_.type() == element_type::OBJECT; }

simdjson::dom::element Arguments::member(std::string_view key, element_type type,
                                         std::string_view type_name) const {
  simdjson::dom::element found;
  // The is_object test has to come first, since the unchecked get_object needs a real object. get
  // returns an error code, so true here means the key was not found.
  if (!is_object() || value_.get_object().value_unsafe().at_key(key).get(found)) {
    throw ArgumentError(fmt::format("command {}: missing argument {}", command_, key));
  }
  if (found.type() != type) {
    throw ArgumentError(
        fmt::format("command {}: argument {} must be {}", command_, key, type_name));
  }
  return found;
}

std::string Arguments::string(std::string_view key) const {
  // Copies the text, so the result stays valid after the document is gone.
  return std::string(member(key, element_type::STRING, "a string").get_string().value_unsafe());
}

bool Arguments::boolean(std::string_view key) const {
  return member(key, element_type::BOOL, "a boolean").get_bool().value_unsafe();
}

bool Arguments::has(std::string_view key) const {
  simdjson::dom::element found;
  return is_object() && !value_.get_object().value_unsafe().at_key(key).get(found);
}

std::optional<std::string> Arguments::optional_string(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return string(key);
}

std::optional<simdjson::dom::array> Arguments::optional_array(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return array(key);
}

std::optional<std::uint64_t> Arguments::optional_count(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  // has() has already proved both the object and the key, so neither unchecked access can fail.
  const simdjson::dom::element found = value_.get_object().value_unsafe().at_key(key).value_unsafe();
  // simdjson types small whole numbers as signed.
  if (found.type() == element_type::UINT64) return found.get_uint64().value_unsafe();
  // 5 arrives as INT64 and passes here; -1 and 5.0, which is a double, both fall through to the
  // error.
  if (found.type() == element_type::INT64 && found.get_int64().value_unsafe() >= 0) {
    return static_cast<std::uint64_t>(found.get_int64().value_unsafe());
  }
  throw ArgumentError(
      fmt::format("command {}: argument {} must be a whole number from 0", command_, key));
}

std::optional<bool> Arguments::optional_boolean(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return boolean(key);
}

std::uint64_t Arguments::count(std::string_view key) const {
  const auto found = optional_count(key);
  if (!found) throw ArgumentError(fmt::format("command {}: missing argument {}", command_, key));
  return *found;
}

simdjson::dom::array Arguments::array(std::string_view key) const {
  return member(key, element_type::ARRAY, "an array").get_array().value_unsafe();
}

simdjson::dom::object Arguments::object(std::string_view key) const {
  return member(key, element_type::OBJECT, "an object").get_object().value_unsafe();
}

Json Arguments::json(std::string_view key) const {
  simdjson::dom::element found;
  if (!is_object() || value_.get_object().value_unsafe().at_key(key).get(found)) {
    throw ArgumentError(fmt::format("command {}: missing argument {}", command_, key));
  }
  // Any JSON type is accepted, so callers must check the shape themselves.
  return common::to_json(found);
}

Json Arguments::optional_json(std::string_view key) const {
  // An absent key and an explicit null give the same result.
  return has(key) ? json(key) : Json();
}

}  // namespace tabrivo::app
