/*
 * Walks UTF-8 byte strings one code point at a time, with utf8proc doing the decoding, encoding
 * and category lookup. The white space trim builds on next_code_point and is_white_space. Both
 * trims return views into their input, so the caller's bytes must outlive the result.
 */
#include "common/text.h"

#include <utf8proc.h>

namespace tabrivo::common {

// Needs pos below text.size(); at the end the decode would count as failed and still push pos past
// the text.
char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
  utf8proc_int32_t code_point = 0;
  const auto length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - pos),
                                        &code_point);
  if (length <= 0) {
    ++pos;
    return U'\uFFFD';
  }
  pos += static_cast<std::size_t>(length);
  return static_cast<char32_t>(code_point);
}

bool is_valid_utf8(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII bytes are valid by themselves and skip the utf8proc call.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    utf8proc_int32_t code_point = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                         static_cast<utf8proc_ssize_t>(text.size() - pos), &code_point);
    if (length <= 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

bool is_white_space(char32_t c) noexcept {
  // The White_Space property is a closed list of 25 code points (PropList.txt);
  // utf8proc exposes categories but not this property.
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // These eleven, the eight listed above and the six up to U+0020 make the 25.
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_numeric(char32_t c) noexcept {
  if (c < 0x80) return c >= '0' && c <= '9';
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the first byte of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    // The space must finish exactly at end. In the bytes 61 E3 80 80 80 the step back reaches E3,
    // U+3000 decodes with pos 4 while end is 5, and trimming stops, so the stray last byte stays.
    if (!is_white_space(next_code_point(text, pos)) || pos != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string_view trim_spaces_and_quotes(std::string_view text) noexcept {
  constexpr std::string_view kTrimmed = " \"";
  const auto begin = text.find_first_not_of(kTrimmed);
  // An empty text, or one of nothing but spaces and quotes, gives an empty view.
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(kTrimmed);
  return text.substr(begin, end - begin + 1);
}

void append_utf8(std::string& out, char32_t code_point) {
  // Four bytes hold any code point; above U+10FFFF the length is 0 and nothing is appended.
  utf8proc_uint8_t buffer[4];
  const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}  // namespace tabrivo::common
