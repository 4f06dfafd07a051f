// UTF-8 text helpers shared by the readers, the cleanings and the writers.
// Texts are UTF-8 byte strings throughout; comparing them byte-wise is
// comparing them by Unicode code point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabrivo::common {

// Decodes the code point starting at text[pos] and advances pos past it.
// An invalid or truncated sequence yields U+FFFD and advances one byte, so a
// caller walking a string always terminates.
char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept;

// True when every byte sequence of `text` is a valid UTF-8 code point.
bool is_valid_utf8(std::string_view text) noexcept;

// True for the Unicode White_Space property (tabs, line breaks, spaces,
// no-break and ideographic spaces, line and paragraph separators).
bool is_white_space(char32_t code_point) noexcept;

// True for the general categories Nd, Nl and No (decimal digits of any
// script, letter numbers such as Roman numerals, other numbers such as ²).
bool is_numeric(char32_t code_point) noexcept;

// Removes Unicode White_Space from both ends.
std::string_view trim_white_space(std::string_view text) noexcept;

// Removes spaces (U+0020) and double quotes (U+0022) from both ends; every
// other character, other white space included, stays.
std::string_view trim_spaces_and_quotes(std::string_view text) noexcept;

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace tabrivo::common
