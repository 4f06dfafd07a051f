// Streaming parse of a small package part (workbook, relationships, styles,
// shared strings) with expat. Names reach the handler without their
// namespace prefix. A document type declaration is refused outright: no
// part of a workbook has one, and refusing it rules out entity expansion.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tabrivo::intake::xlsx {

class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` is expat's null-terminated name, value, name, value... list.
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  // Decoded character data, possibly in several pieces.
  virtual void text(std::string_view data) = 0;
};

// Throws XmlError naming `part` when the XML is malformed or has a DTD. A
// part whose XML declaration names another character set than UTF-8 is
// converted first; SheetReadError when that set is unknown or the bytes are
// not valid in it.
void parse_xml_part(std::string_view xml, XmlHandler& handler, std::string_view part);

// The same parse fed in pieces, for a part read as it inflates; the text
// must be UTF-8. Throws XmlError from feed() as parse_xml_part does.
class XmlPieceParser {
 public:
  XmlPieceParser(XmlHandler& handler, std::string_view part);
  ~XmlPieceParser();
  XmlPieceParser(const XmlPieceParser&) = delete;
  XmlPieceParser& operator=(const XmlPieceParser&) = delete;

  // `last` ends the document: a part cut short fails here.
  void feed(std::string_view piece, bool last);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The upper-cased encoding of the XML declaration, or empty when none is declared.
std::string declared_encoding(std::string_view xml);

// The value of the attribute whose local name is `name`, or empty.
std::string_view attribute(const char** attributes, std::string_view name) noexcept;

}  // namespace tabrivo::intake::xlsx
