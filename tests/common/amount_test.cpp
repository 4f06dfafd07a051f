#include "common/amount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace tabrivo::common {
namespace {

struct AmountCase {
  std::string_view text;
  double expected;
  std::string_view why;
};

TEST(AmountRule, ConvertsTextsToRoundedNumbers) {
  constexpr AmountCase kCases[] = {
      {"1,234.50", 1234.5, "thousands separator dropped"},
      {"-3.14159", -3.14, "negative rounded to cents"},
      {"12.3456", 12.35, "rounds up at the third decimal"},
      {"0.125", 0.13, "binary-exact half goes away from zero"},
      {"-0.125", -0.13, "negative half goes away from zero"},
      {"100", 100.0, "whole number"},
      {"", 0.0, "empty text"},
      {"—", 0.0, "an em dash alone leaves nothing"},
      {"1-2", 0.0, "hyphen inside does not read"},
      {"1.2.3", 0.0, "two points do not read"},
      {"-", 0.0, "lone hyphen does not read"},
      {".5", 0.5, "leading point reads"},
      {"5.", 5.0, "trailing point reads"},
      {"(100.00)", 100.0, "brackets vanish, the sign is lost"},
      {"¥ 2,000.00元", 2000.0, "currency signs and letters vanish"},
      {"１２", 0.0, "full-width digits are kept but do not read"},
      {"1２", 0.0, "a kept non-ASCII digit spoils the text"},
      {"Ⅻ", 0.0, "letter numbers are kept and do not read"},
      {"-0.001", 0.0, "rounds to zero without a sign"},
      {"00012.10", 12.1, "leading zeros"},
      {"1e5", 15.0, "the exponent letter is dropped like any letter"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(convert_amount(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(AmountRule, NegativeZeroIsNormalised) {
  EXPECT_FALSE(std::signbit(convert_amount("-0.00")));
  EXPECT_FALSE(std::signbit(round_to_cents(-0.001)));
}

TEST(AmountRule, InvalidUtf8IsDroppedNotFatal) {
  EXPECT_DOUBLE_EQ(convert_amount("12\xff\xfe.5"), 12.5);
}

}  // namespace
}  // namespace tabrivo::common
