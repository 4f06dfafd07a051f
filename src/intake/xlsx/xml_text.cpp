/*
 * Decodes the two kinds of escapes found in spreadsheet text: XML references in raw character
 * data, and the package format's own _xHHHH_ form. The two functions are independent, and each
 * goes through its input once, so decoded output is not decoded again.
 */
#include "intake/xlsx/xml_text.h"

#include <charconv>
#include <cstdint>

#include "common/text.h"

namespace tabrivo::intake::xlsx {
namespace {

// The whole string must be hex digits: "4G" stops at the G and fails. The value may have been
// changed even then, so it counts only when the result is true.
bool parse_hex(std::string_view digits, std::uint32_t& value) {
  if (digits.empty() || digits.size() > 8) return false;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

bool valid_code_point(std::uint32_t value) {
  return value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

void append_xml_text(std::string& out, std::string_view raw) {
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const auto amp = raw.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(pos));
      return;
    }
    out.append(raw.substr(pos, amp - pos));
    const auto semicolon = raw.find(';', amp + 1);
    // The longest hex reference parse_hex takes, "#x" and eight digits, puts the semicolon 11
    // places after the ampersand. Beyond 12 the ampersand is plain text, and the scan goes on
    // right behind it.
    if (semicolon == std::string_view::npos || semicolon - amp > 12) {
      out += '&';
      pos = amp + 1;
      continue;
    }
    const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
    // With pos past the semicolon, pos - amp is the length of the whole reference, which the
    // fallbacks below copy unchanged.
    pos = semicolon + 1;
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      std::uint32_t value = 0;
      bool ok = false;
      if (name[1] == 'x' || name[1] == 'X') {
        ok = parse_hex(name.substr(2), value);
      } else {
        const auto digits = name.substr(1);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        ok = result.ec == std::errc() && result.ptr == digits.data() + digits.size();
      }
      if (ok && valid_code_point(value)) {
        common::append_utf8(out, static_cast<char32_t>(value));
      } else {
        out.append(raw.substr(amp, pos - amp));
      }
    } else {
      out.append(raw.substr(amp, pos - amp));
    }
  }
}

std::string decode_escaped_characters(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::uint32_t value = 0;
    // The length check comes first, so that the reads up to pos + 6 stay inside the text.
    // "_x0041_" gives "A", and "_x005F_x0041_" gives "_x0041_", because the scan resumes after the
    // decoded underscore. Zero and surrogate values stay as written.
    if (text[pos] == '_' && pos + 7 <= text.size() && text[pos + 1] == 'x' && text[pos + 6] == '_' &&
        parse_hex(std::string_view(text).substr(pos + 2, 4), value) && value != 0 &&
        (value < 0xD800 || value > 0xDFFF)) {
      common::append_utf8(out, static_cast<char32_t>(value));
      pos += 7;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

}  // namespace tabrivo::intake::xlsx
