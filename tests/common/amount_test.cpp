/*
 * Checks how convert_amount turns a text into a number rounded to cents. One table drives most of
 * it: separators, letters and currency signs are dropped before the rest is read, so 1e5 becomes
 * 15, and a text that still does not read gives 0.0 instead of an error. A caller therefore cannot
 * tell 1-2 from a real zero by the result. Two further tests cover the sign of zero, also in
 * round_to_cents, and broken UTF-8.
 */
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
      {"(100.00)", -100.0, "brackets mark a negative"},
      {"(1,200.00)", -1200.0, "bracketed negative with separators"},
      {"（1,200.00）", -1200.0, "full-width brackets mark a negative"},
      {" (5) ", -5.0, "white space around the brackets"},
      {"(-5)", -5.0, "a sign inside brackets stays negative"},
      {"1,200.00-", -1200.0, "a sign after the amount marks a negative"},
      {"5 -", -5.0, "a sign after the amount, spaced"},
      {"-5-", 0.0, "signs on both sides do not read"},
      {"1-2-", 0.0, "a hyphen inside still does not read"},
      {"(5", 5.0, "an unclosed bracket is only dropped"},
      {"5)", 5.0, "a lone closing bracket is only dropped"},
      {"¥ 2,000.00元", 2000.0, "currency signs and letters vanish"},
      {"−12.5", -12.5, "U+2212 minus sign counts as hyphen-minus"},
      {"－7", -7.0, "full-width hyphen-minus counts as hyphen-minus"},
      {"１２３", 123.0, "full-width digits read by their value"},
      {"１２３．４５", 123.45, "the full-width full stop is a decimal point"},
      {"1２.5", 12.5, "digits of several scripts mix"},
      {"٣٠", 30.0, "Arabic-Indic digits read by their value"},
      {"𝟙", 1.0, "mathematical double-struck digit one"},
      {"²", 0.0, "a superscript is numeric but not a decimal digit"},
      {"Ⅻ", 0.0, "letter numbers are kept and do not read"},
      {"-0.001", 0.0, "rounds to zero without a sign"},
      {"00012.10", 12.1, "leading zeros"},
      {"1e5", 15.0, "the exponent letter is dropped like any letter"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so a stray sign on zero passes here and needs
    // the signbit test below.
    EXPECT_DOUBLE_EQ(convert_amount(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(AmountRule, NegativeZeroIsNormalised) {
  EXPECT_FALSE(std::signbit(convert_amount("-0.00")));
  // Plain floating-point rounding of -0.001 leaves -0.0, which would print with a minus sign.
  EXPECT_FALSE(std::signbit(round_to_cents(-0.001)));
}

TEST(AmountRule, InvalidUtf8IsDroppedNotFatal) {
  // The point ends the \xfe escape, so the text is 12, two bytes that UTF-8 never uses, then .5.
  EXPECT_DOUBLE_EQ(convert_amount("12\xff\xfe.5"), 12.5);
}

}  // namespace
}  // namespace tabrivo::common
