#include "intake/xlsx/xml_part.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "intake/text/encoding.h"
#include "intake/xlsx/xml_text.h"

namespace tabrivo::intake::xlsx {
namespace {

struct ParseState {
  XML_Parser parser;
  XmlHandler* handler;
  bool has_doctype = false;
  std::exception_ptr failure;  // exceptions must not unwind through expat
};

template <typename Call>
void guarded(ParseState* state, Call call) {
  if (state->failure) return;
  try {
    call();
  } catch (...) {
    state->failure = std::current_exception();
    XML_StopParser(state->parser, XML_FALSE);
  }
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  guarded(state, [&] { state->handler->start(local_name(name), attributes); });
}

void on_end(void* data, const XML_Char* name) {
  auto* state = static_cast<ParseState*>(data);
  guarded(state, [&] { state->handler->end(local_name(name)); });
}

void on_text(void* data, const XML_Char* text, int length) {
  auto* state = static_cast<ParseState*>(data);
  guarded(state, [&] { state->handler->text(std::string_view(text, static_cast<std::size_t>(length))); });
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* state = static_cast<ParseState*>(data);
  state->has_doctype = true;
  XML_StopParser(state->parser, XML_FALSE);
}

}  // namespace

std::string declared_encoding(std::string_view xml) {
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  if (!xml.starts_with("<?xml")) return {};
  const std::string_view declaration = xml.substr(0, xml.find("?>"));
  const auto key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  const auto quote = declaration.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return {};
  const auto close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(quote + 1, close - quote - 1));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void parse_xml_part(std::string_view xml, XmlHandler& handler, std::string_view part) {
  // The parser is told the text is UTF-8, which overrides the declaration, so
  // a part declared in another character set (GBK from some exporters) is
  // converted first.
  const std::string encoding = declared_encoding(xml);
  std::string converted;
  if (!encoding.empty() && encoding != "UTF-8" && encoding != "UTF8") {
    converted = text::to_utf8(xml, encoding);
    xml = converted;
  }
  const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate("UTF-8"), &XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  ParseState state{parser.get(), &handler, false, nullptr};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);

  constexpr std::size_t kPiece = std::size_t{1} << 28;
  std::size_t pos = 0;
  do {
    const std::size_t piece = std::min(kPiece, xml.size() - pos);
    const bool last = pos + piece == xml.size();
    const auto status = XML_Parse(parser.get(), xml.data() + pos, static_cast<int>(piece), last);
    if (state.failure) std::rethrow_exception(state.failure);
    if (state.has_doctype) throw XmlError(std::string(part) + ": document type declarations are refused");
    if (status != XML_STATUS_OK) {
      throw XmlError(std::string(part) + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())) +
                     " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())));
    }
    pos += piece;
  } while (pos < xml.size());
}

std::string_view attribute(const char** attributes, std::string_view name) noexcept {
  for (; attributes[0] != nullptr; attributes += 2) {
    if (local_name(attributes[0]) == name) return attributes[1];
  }
  return {};
}

}  // namespace tabrivo::intake::xlsx
