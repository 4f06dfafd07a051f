/*
 * Checks the UTF-8 helpers that trim text, tell numeric characters apart and step through code
 * points. The two trims differ in reach: one strips Unicode white space at the ends, the other
 * just spaces and double quotes, so a leading tab or U+3000 stays.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tabrivo::common {
namespace {

struct TrimCase {
  std::string_view text;
  std::string_view expected;
};

TEST(Text, TrimWhiteSpaceRemovesEveryUnicodeSpaceAtTheEnds) {
  constexpr TrimCase kCases[] = {
      {"  1001  ", "1001"},
      {"\t\r\n1001\v\f", "1001"},
      {"\u3000现金\u3000", "现金"},
      {"\u00A0a b\u2003", "a b"},
      {"\u0085\u2028\u2029\u202F\u205F\u1680x", "x"},
      {"   ", ""},
      {"", ""},
      {"\u200Bx", "\u200Bx"},  // zero-width space is not White_Space
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
  }
}

TEST(Text, TrimSpacesAndQuotesKeepsOtherWhiteSpace) {
  constexpr TrimCase kCases[] = {
      {R"( "现金" )", "现金"},
      {"\" 1001 \"", "1001"},
      {"\t1001 ", "\t1001"},
      {"\u3000现金 ", "\u3000现金"},
      {"银行 存款", "银行 存款"},
      {" \"\" ", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(trim_spaces_and_quotes(c.text), c.expected) << c.text;
  }
}

TEST(Text, NumericCoversDecimalLetterAndOtherNumbers) {
  for (const char32_t c : {U'0', U'9', U'５', U'٣', U'Ⅻ', U'²', U'①', U'〇'}) {
    EXPECT_TRUE(is_numeric(c)) << static_cast<std::uint32_t>(c);
  }
  // 一 is an ordinary letter to Unicode, while 〇 above is a letter number, so only the latter
  // counts.
  for (const char32_t c : {U'a', U'-', U'.', U',', U'一', U'￥', U' '}) {
    EXPECT_FALSE(is_numeric(c)) << static_cast<std::uint32_t>(c);
  }
}

TEST(Text, InvalidUtf8AdvancesOneByte) {
  const std::string_view text = "\xE4\xB8";  // a truncated three-byte sequence
  std::size_t pos = 0;
  EXPECT_EQ(next_code_point(text, pos), U'\uFFFD');
  // Moving on by one byte keeps a loop over broken text from stalling and lets it resume at \xB8.
  EXPECT_EQ(pos, 1U);
}

}  // namespace
}  // namespace tabrivo::common
