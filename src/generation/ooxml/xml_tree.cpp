// Element tree over expat, and the XML writer shared by every part we write.
#include "generation/ooxml/xml_tree.h"

#include <expat.h>

#include <stdexcept>

namespace tabrivo::generation::ooxml {

// Deep copy: each child element is cloned recursively, because a node owns its element through a
// unique_ptr and cannot be copied as it stands. The copy shares nothing with the source.
XmlElement::XmlElement(const XmlElement& other) : name(other.name), attributes(other.attributes) {
  children.reserve(other.children.size());
  for (const auto& node : other.children) {
    XmlNode copy;
    copy.text = node.text;
    if (node.element) copy.element = std::make_unique<XmlElement>(*node.element);
    children.push_back(std::move(copy));
  }
}

// Copies first, then moves the finished copy in. The source may therefore be a descendant of this
// element: it is read completely before the old children are destroyed.
XmlElement& XmlElement::operator=(const XmlElement& other) {
  if (this != &other) *this = XmlElement(other);
  return *this;
}

// Compares the whole key, prefix included, unlike child(), which ignores prefixes. The pointer is
// valid until the attributes change.
const std::string* XmlElement::attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return &v;
  return nullptr;
}

// An existing key keeps its position and only its value changes; a new key goes to the end, so
// attribute order survives edits.
void XmlElement::set_attribute(std::string_view key, std::string_view value) {
  for (auto& [k, v] : attributes)
    if (k == key) {
      v = value;
      return;
    }
  attributes.emplace_back(std::string(key), std::string(value));
}

void XmlElement::remove_attribute(std::string_view key) {
  std::erase_if(attributes, [&](const auto& kv) { return kv.first == key; });
}

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// First match among the direct children only; deeper descendants are not searched.
const XmlElement* XmlElement::child(std::string_view wanted) const {
  for (const auto& node : children)
    if (node.element && local_name(node.element->name) == wanted) return node.element.get();
  return nullptr;
}

// The const_cast is sound because this overload is only reachable on a non-const element.
XmlElement* XmlElement::child(std::string_view wanted) {
  return const_cast<XmlElement*>(std::as_const(*this).child(wanted));
}

std::vector<const XmlElement*> XmlElement::children_named(std::string_view wanted) const {
  std::vector<const XmlElement*> out;
  for (const auto& node : children)
    if (node.element && local_name(node.element->name) == wanted) out.push_back(node.element.get());
  return out;
}

std::string XmlElement::text_content() const {
  std::string out;
  for (const auto& node : children) out += node.element ? node.element->text_content() : node.text;
  return out;
}

// The returned reference stays valid when later children make the vector grow: the element lives
// on the heap and only its owning pointer moves. The parser's stack of open elements depends on
// this.
XmlElement& XmlElement::add_child(std::string child_name) {
  XmlNode node;
  node.element = std::make_unique<XmlElement>(std::move(child_name));
  children.push_back(std::move(node));
  return *children.back().element;
}

namespace {

// The stack holds the open elements, innermost last, as pointers into the tree under root. The
// state must therefore stay in place while parsing runs.
struct ParseState {
  std::vector<XmlElement*> stack;
  XmlElement root;
  bool has_root = false;
};

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ParseState*>(data);
  XmlElement* element = nullptr;
  if (state.stack.empty()) {
    state.root.name = name;
    state.has_root = true;
    element = &state.root;
  } else {
    element = &state.stack.back()->add_child(name);
  }
  // Expat passes names and values alternately in one array ended by a null pointer, hence the step
  // of two.
  for (auto attr = attributes; *attr != nullptr; attr += 2) element->attributes.emplace_back(attr[0], attr[1]);
  state.stack.push_back(element);
}

void on_end(void* data, const XML_Char*) { static_cast<ParseState*>(data)->stack.pop_back(); }

void on_text(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(data);
  if (state.stack.empty()) return;
  auto& children = state.stack.back()->children;
  // Expat may deliver one run of text in several calls, for instance around line breaks and
  // entities, so a piece is appended to the last text node. Only a preceding element starts a new
  // one: "a<b/>c" gives text, element, text.
  if (children.empty() || children.back().element) children.emplace_back();
  children.back().text.append(text, static_cast<std::size_t>(length));
}

}  // namespace

XmlElement parse_xml(std::string_view xml, std::string_view part) {
  ParseState state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) throw std::runtime_error("XML parser could not be created");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  // The final argument marks this buffer as the whole document, so an element left open is
  // reported as an error here.
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  std::string message;
  if (!ok) {
    // Built before the parser is freed, since the line number and error code are read from it.
    message = std::string("malformed XML in ") + std::string(part) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
              XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  if (!ok) throw std::runtime_error(message);
  if (!state.has_root) throw std::runtime_error(std::string("empty XML part ") + std::string(part));
  // The explicit move matters: root is a member, so a plain return would copy the whole tree.
  return std::move(state.root);
}

// Requires pos < text.size(), as the lead byte is read unchecked. Example: E2 82 AC starts with 2,
// becomes 0x82 and then 0x20AC, giving length 3, allowed.
XmlChar xml_char_at(std::string_view text, std::size_t pos) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    const bool allowed = lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
    return {1, allowed, lead};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t least = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards would exceed U+10FFFF, so they leave
  // length at 0, as does a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, least = 0x10000;
  }
  constexpr XmlChar kNoUtf8{1, false, 0xFFFFFFFF};
  if (length == 0 || pos + length > text.size()) return kNoUtf8;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return kNoUtf8;
    code_point = (code_point << 6) | (byte(k) & 0x3F);
  }
  // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
  // 0xD800, a surrogate. Both are reported as a single bad byte, so the caller resumes at the next
  // byte and such a sequence ends up as three replacement characters.
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return kNoUtf8;
  }
  // U+FFFE and U+FFFF are valid UTF-8 but forbidden in XML, so they keep their full length and are
  // replaced once, not byte by byte.
  return {length, code_point != 0xFFFE && code_point != 0xFFFF, code_point};
}

namespace {

// Copies runs of characters that need nothing and hands every other one
// (markup characters, characters XML forbids) to `special`.
template <typename Special>
void append_xml(std::string& out, std::string_view text, Special special) {
  // Bytes from start to idx are accepted but not yet copied; they are flushed only when a special
  // character or the end is reached.
  std::size_t start = 0;
  std::size_t idx = 0;
  while (idx < text.size()) {
    const unsigned char ch = static_cast<unsigned char>(text[idx]);
    if (ch >= 0x20 && ch < 0x80 && ch != '&' && ch != '<' && ch != '>' && ch != '"') {
      ++idx;
      continue;
    }
    const XmlChar found = xml_char_at(text, idx);
    // ASCII that gets this far goes to `special` even when XML allows it, because tab and line
    // breaks need different treatment in text and in attributes.
    if (ch >= 0x80 && found.allowed) {
      idx += found.length;
      continue;
    }
    out.append(text.data() + start, idx - start);
    special(found, text.substr(idx, found.length));
    idx += found.length;
    start = idx;
  }
  out.append(text.data() + start, text.size() - start);
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text) {
  append_xml(out, text, [&out](const XmlChar& found, std::string_view bytes) {
    switch (found.code_point) {
      case '&': out += "&amp;"; return;
      case '<': out += "&lt;"; return;
      case '>': out += "&gt;"; return;
      // Allowed characters without a case of their own, such as the quote or tab, are copied
      // unchanged. Invalid bytes carry code point 0xFFFFFFFF, match no case and are replaced here.
      default: out += found.allowed ? bytes : kReplacementUtf8;
    }
  });
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  append_xml(out, text, [&out](const XmlChar& found, std::string_view bytes) {
    switch (found.code_point) {
      case '&': out += "&amp;"; return;
      case '<': out += "&lt;"; return;
      case '>': out += "&gt;"; return;
      case '"': out += "&quot;"; return;
      // A parser turns literal line breaks and tabs in attribute values into spaces; written as
      // character references they are read back intact.
      case '\n': out += "&#10;"; return;
      case '\r': out += "&#13;"; return;
      case '\t': out += "&#9;"; return;
      default: out += found.allowed ? bytes : kReplacementUtf8;
    }
  });
}

// Adds no indentation or line breaks, since extra whitespace would become text nodes when read
// again. Element names and attribute keys are written unescaped and must already be valid XML
// names.
void write_xml(const XmlElement& element, std::string& out) {
  out += '<';
  out += element.name;
  for (const auto& [key, value] : element.attributes) {
    out += ' ';
    out += key;
    out += "=\"";
    append_escaped_attribute(out, value);
    out += '"';
  }
  if (element.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& node : element.children) {
    if (node.element)
      write_xml(*node.element, out);
    else
      append_escaped_text(out, node.text);
  }
  out += "</";
  out += element.name;
  out += '>';
}

}  // namespace tabrivo::generation::ooxml
