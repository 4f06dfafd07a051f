// A small element tree for the little parts of a package (workbook, styles,
// relationships, comments, the head and tail of a template sheet). Big sheet
// data never goes through it: rows are kept in Worksheet and streamed out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabrivo::generation::ooxml {

struct XmlElement;

// A child is either an element or a run of character data.
struct XmlNode {
  std::unique_ptr<XmlElement> element;  // null for text
  std::string text;
};

// Names keep their prefix as written ("r:id", "x14ac:dyDescent"); the
// namespace declarations stay ordinary attributes of the element that holds them.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;

  XmlElement() = default;
  explicit XmlElement(std::string element_name) : name(std::move(element_name)) {}
  XmlElement(const XmlElement& other);
  XmlElement& operator=(const XmlElement& other);
  XmlElement(XmlElement&&) noexcept = default;
  XmlElement& operator=(XmlElement&&) noexcept = default;
  ~XmlElement() = default;

  const std::string* attribute(std::string_view key) const;
  void set_attribute(std::string_view key, std::string_view value);
  void remove_attribute(std::string_view key);
  // Child elements by name without prefix match ("sheetView" matches "x:sheetView").
  const XmlElement* child(std::string_view local_name) const;
  XmlElement* child(std::string_view local_name);
  std::vector<const XmlElement*> children_named(std::string_view local_name) const;
  // Concatenated character data of this element and its descendants.
  std::string text_content() const;
  XmlElement& add_child(std::string child_name);
};

// The part of a name after its prefix.
std::string_view local_name(std::string_view name);

// Parses a whole part. Throws std::runtime_error naming `part` when the XML is
// malformed.
XmlElement parse_xml(std::string_view xml, std::string_view part);

// Appends the element as XML (no declaration).
void write_xml(const XmlElement& element, std::string& out);

// What every text we write into a part obeys, whatever a source held: XML 1.0
// allows only tab, line feed, carriage return, U+0020–U+D7FF, U+E000–U+FFFD
// and U+10000–U+10FFFF, as valid UTF-8. A part with anything else is not
// well-formed and spreadsheet programs refuse the whole workbook.
//
// The character at text[pos]: its length in bytes (1 for a byte that starts
// no valid UTF-8 sequence, a lone surrogate or an overlong form) and whether
// XML allows it.
struct XmlChar {
  std::size_t length = 1;
  bool allowed = false;
  char32_t code_point = 0;  // 0xFFFFFFFF for bytes that are no UTF-8
};
XmlChar xml_char_at(std::string_view text, std::size_t pos) noexcept;

// U+FFFD, what the writer puts in place of a character XML forbids.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Escapes text for element content / attribute values; a character XML
// forbids becomes U+FFFD (cell texts keep control characters through their
// own escape, worksheet_xml.h).
void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_attribute(std::string& out, std::string_view text);

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

}  // namespace tabrivo::generation::ooxml
