#include "intake/xlsx/xml_part.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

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

void parse_xml_part(std::string_view xml, XmlHandler& handler, std::string_view part) {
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
