// The argument object of one command call, read in place from its parsed
// JSON. Every getter checks presence and JSON type and throws ArgumentError
// naming the key and the command, which the dispatcher turns into the call's
// rejection before anything runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_document.h"

namespace tabrivo::app {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Arguments {
 public:
  // `value` lies inside `document`, which the Arguments keep alive.
  Arguments(std::string command, std::shared_ptr<const common::JsonDocument> document,
            simdjson::dom::element value);

  const std::string& command() const noexcept { return command_; }
  bool is_object() const noexcept;

  std::string string(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::uint64_t count(std::string_view key) const;  // a whole number from 0
  simdjson::dom::array array(std::string_view key) const;
  simdjson::dom::object object(std::string_view key) const;

  // An optional member: nothing when absent, else checked like the getters
  // above (a present member of the wrong type still rejects the call).
  std::optional<std::string> optional_string(std::string_view key) const;
  std::optional<std::uint64_t> optional_count(std::string_view key) const;
  std::optional<bool> optional_boolean(std::string_view key) const;
  std::optional<simdjson::dom::array> optional_array(std::string_view key) const;

  // The member converted to Json (for small records only); the optional
  // form gives null when it is absent.
  Json json(std::string_view key) const;
  Json optional_json(std::string_view key) const;

  // Keeps the parsed text alive for a worker that reads it later.
  std::shared_ptr<const common::JsonDocument> document() const noexcept { return document_; }

 private:
  bool has(std::string_view key) const;
  simdjson::dom::element member(std::string_view key, simdjson::dom::element_type type,
                                std::string_view type_name) const;

  std::string command_;
  std::shared_ptr<const common::JsonDocument> document_;
  simdjson::dom::element value_;
};

}  // namespace tabrivo::app
