#include "common/json_document.h"

namespace tabrivo::common {

std::shared_ptr<const JsonDocument> JsonDocument::parse(std::string_view text) {
  std::shared_ptr<JsonDocument> document(new JsonDocument());
  // simdjson reads past the end of its input, so it needs a padded copy.
  const simdjson::padded_string padded(text);
  const auto error = document->parser_.parse(padded).get(document->root_);
  if (error) throw JsonParseError(simdjson::error_message(error));
  return document;
}

Json to_json(simdjson::dom::element value) {
  using Type = simdjson::dom::element_type;
  switch (value.type()) {
    case Type::ARRAY: {
      Json out = Json::array();
      const simdjson::dom::array items = value.get_array().value_unsafe();
      for (const auto item : items) out.push_back(to_json(item));
      return out;
    }
    case Type::OBJECT: {
      Json out = Json::object();
      const simdjson::dom::object fields = value.get_object().value_unsafe();
      for (const auto field : fields) {
        out[std::string(field.key)] = to_json(field.value);
      }
      return out;
    }
    case Type::INT64: return value.get_int64().value_unsafe();
    case Type::UINT64: return value.get_uint64().value_unsafe();
    case Type::DOUBLE: return value.get_double().value_unsafe();
    case Type::STRING: return std::string(value.get_string().value_unsafe());
    case Type::BOOL: return value.get_bool().value_unsafe();
    case Type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

}  // namespace tabrivo::common
