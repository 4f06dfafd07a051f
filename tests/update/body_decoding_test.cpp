/*
 * Checks how the bytes of a response body become UTF-8 text. charset_of takes the encoding name
 * from the Content-Type value, and decode_body combines it with a byte-order mark, if there is
 * one. A body that does not fit its encoding gives no text at all.
 */
#include "update/body_decoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tabrivo::update {
namespace {

using namespace std::string_view_literals;

struct CharsetCase {
  std::string_view content_type;
  std::string_view expected;
};

TEST(BodyDecoding, ReadsTheCharsetParameter) {
  // Names come back in lower case, without quotes or outer spaces. An unacceptable name gives the
  // same empty text as a missing parameter.
  constexpr CharsetCase kCases[] = {
      {"application/json", ""},
      {"application/json; charset=utf-8", "utf-8"},
      {"application/json;charset=GBK", "gbk"},
      {"text/plain; format=flowed; Charset = \"UTF-16LE\" ", "utf-16le"},
      {"text/html; charset=", ""},
      {"text/html; charset=utf-8//TRANSLIT", ""},  // no iconv options from a server
      {"text/html; charset=a b", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(detail::charset_of(c.content_type), c.expected) << c.content_type;
  }
}

struct DecodeCase {
  std::string_view body;
  std::string_view content_type;
  // Empty when the body must be refused, which differs from an empty body that decodes to an empty
  // text.
  std::optional<std::string_view> expected;
  std::string_view why;
};

TEST(BodyDecoding, DecodesByByteOrderMarkThenCharsetThenUtf8) {
  // The sv suffix keeps the zero bytes, where a plain literal would end at the first one. The odd
  // case leaves three bytes after its mark, one and a half UTF-16 units.
  const DecodeCase kCases[] = {
      {"{\"a\":\"版本\"}", "", "{\"a\":\"版本\"}", "no charset: UTF-8"},
      {"\xEF\xBB\xBF{}", "application/json", "{}", "UTF-8 mark is dropped"},
      {"\xFF\xFE{\0}\0"sv, "", "{}", "UTF-16LE mark"},
      {"\xFE\xFF\0{\0}"sv, "application/json; charset=utf-8", "{}", "mark wins over the header"},
      {"\xB0\xE6\xB1\xBE", "text/plain; charset=gbk", "版本", "GBK by the header"},
      {"caf\xE9", "text/plain; charset=ISO-8859-1", "café", "Latin-1 by the header"},
      {"0.2.0", "text/plain; charset=x-no-such-charset", "0.2.0", "unknown charset: UTF-8"},
      {"\xB0\xE6\xB1\xBE", "text/plain", std::nullopt, "GBK bytes are no UTF-8"},
      {"\xE7\x89", "", std::nullopt, "truncated UTF-8 sequence"},
      {"\xED\xA0\x80", "", std::nullopt, "UTF-8 encoded surrogate"},
      {"\xFF\xFE{\0}"sv, "", std::nullopt, "odd number of UTF-16 bytes"},
      {"", "", "", "empty body"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::optional<std::string> text = decode_body(c.body, c.content_type);
    // Ends the test on a mismatch, so *c.expected is not read below when it is empty.
    ASSERT_EQ(text.has_value(), c.expected.has_value());
    if (text) {
      EXPECT_EQ(*text, *c.expected);
    }
  }
}

}  // namespace
}  // namespace tabrivo::update
