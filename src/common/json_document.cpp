#include "common/json_document.h"

namespace tabrivo::common {

namespace {

// `padded` says the text may be read SIMDJSON_PADDING bytes past its end;
// otherwise the parser reads a padded copy.
void parse_into(simdjson::dom::document& into, simdjson::dom::element& root, std::string_view text, bool padded) {
  simdjson::dom::parser parser;
  const auto error = parser.parse_into_document(into, text.data(), text.size(), !padded).get(root);
  if (error) throw JsonParseError(simdjson::error_message(error));
}

}  // namespace

std::shared_ptr<const JsonDocument> JsonDocument::parse(std::string_view text) {
  std::shared_ptr<JsonDocument> document(new JsonDocument());
  parse_into(document->document_, document->root_, text, false);
  return document;
}

std::shared_ptr<const JsonDocument> JsonDocument::parse_owned(std::string text) {
  std::shared_ptr<JsonDocument> document(new JsonDocument());
  const std::size_t size = text.size();
  // The padding the parser may read; it moves the text only when the
  // string has no room for it.
  text.append(simdjson::SIMDJSON_PADDING, '\0');
  parse_into(document->document_, document->root_, std::string_view(text.data(), size), true);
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
