// Turns the bytes of a response body into UTF-8 text by the charset its
// Content-Type names, the way browsers do: a byte-order mark wins over the
// header, no charset means UTF-8, and a charset this system cannot convert
// is read as UTF-8 too (the answer is plain ASCII in practice).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabrivo::update {

// Nothing when the bytes are not valid in their charset.
std::optional<std::string> decode_body(std::string_view body, std::string_view content_type);

namespace detail {

// The charset parameter of a Content-Type value, lower-cased and unquoted;
// empty when there is none or it is not a plain charset name.
std::string charset_of(std::string_view content_type);

}  // namespace detail
}  // namespace tabrivo::update
