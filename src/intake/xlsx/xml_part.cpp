/*
 * Runs expat over package parts and passes elements and text on to an XmlHandler. parse_xml_part
 * brings the text to UTF-8 and gives it to an XmlPieceParser, whose feed hands it to expat in
 * pieces. The expat callbacks share a ParseState: an exception from the handler or a document type
 * declaration is noted there and the parser stopped, and feed throws once expat has returned. A
 * caller with several pieces calls feed in document order and sets last on the final one.
 */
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
  // Expat may still make some callbacks after it is stopped; they must not reach a handler that
  // has failed, nor replace the first exception.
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

// A declaration with encoding='gbk' gives "GBK". The search ends at the close of the declaration,
// so the word "encoding" in the content after it is not taken for one.
std::string declared_encoding(std::string_view xml) {
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  if (!xml.starts_with("<?xml")) return {};
  const std::string_view declaration = xml.substr(0, xml.find("?>"));
  const auto key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  const auto quote = declaration.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return {};
  // The closing quote must be of the same kind as the opening one, as XML allows both.
  const auto close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(quote + 1, close - quote - 1));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

struct XmlPieceParser::State {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser{nullptr, &XML_ParserFree};
  ParseState parse;
  std::string part;
};

XmlPieceParser::XmlPieceParser(XmlHandler& handler, std::string_view part) : state_(std::make_unique<State>()) {
  state_->parser.reset(XML_ParserCreate("UTF-8"));
  if (!state_->parser) throw std::bad_alloc();
  state_->parse = ParseState{state_->parser.get(), &handler, false, nullptr};
  state_->part = std::string(part);
  XML_Parser parser = state_->parser.get();
  // Expat keeps this address for the callbacks. The State is on the heap and so stays in place as
  // long as the parser lives.
  XML_SetUserData(parser, &state_->parse);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  XML_SetStartDoctypeDeclHandler(parser, on_doctype);
}

XmlPieceParser::~XmlPieceParser() = default;

void XmlPieceParser::feed(std::string_view piece, bool last) {
  // Expat copies what it is given into its own buffer before parsing it
  // (as built by Debian, with context bytes), so a large text given whole
  // would be held twice and its copy faulted in page by page; pieces of a
  // megabyte keep that buffer small and in cache.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  XML_Parser parser = state_->parser.get();
  std::size_t pos = 0;
  // The body runs once even for an empty piece, so a call with no text and last set still ends the
  // document.
  do {
    const std::size_t length = std::min(kPiece, piece.size() - pos);
    // Only the end of the last call is final: 2.5 MiB with last set goes in as 1, 1 and 0.5 MiB,
    // and just the third is marked.
    const bool final_piece = last && pos + length == piece.size();
    const auto status = XML_Parse(parser, piece.data() + pos, static_cast<int>(length), final_piece);
    // The noted causes are looked at before the status, because a stopped parse also reports an
    // error, and its general message would hide the real reason.
    if (state_->parse.failure) std::rethrow_exception(state_->parse.failure);
    if (state_->parse.has_doctype) throw XmlError(state_->part + ": document type declarations are refused");
    if (status != XML_STATUS_OK) {
      throw XmlError(state_->part + ": " + XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                     std::to_string(XML_GetCurrentLineNumber(parser)));
    }
    pos += length;
  } while (pos < piece.size());
}

void parse_xml_part(std::string_view xml, XmlHandler& handler, std::string_view part) {
  // The parser is told the text is UTF-8, which overrides the declaration, so
  // a part declared in another character set (GBK from some exporters) is
  // converted first.
  const std::string encoding = declared_encoding(xml);
  // Declared out here because xml may point into it until feed returns.
  std::string converted;
  if (!encoding.empty() && encoding != "UTF-8" && encoding != "UTF8") {
    converted = text::to_utf8(xml, encoding);
    xml = converted;
  }
  XmlPieceParser parser(handler, part);
  parser.feed(xml, true);
}

// The view points into expat's memory, which lasts only for the callback, so a value kept longer
// must be copied. An absent attribute and an empty value look the same.
std::string_view attribute(const char** attributes, std::string_view name) noexcept {
  for (; attributes[0] != nullptr; attributes += 2) {
    if (local_name(attributes[0]) == name) return attributes[1];
  }
  return {};
}

}  // namespace tabrivo::intake::xlsx
