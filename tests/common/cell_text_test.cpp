/*
 * Checks the text cell_text makes of a JSON value: strings keep their spaces, whole numbers keep
 * their digits, and null, arrays and objects give empty text. A whole number past the signed
 * 64-bit range, such as 9223372036854775808, comes out as a double. Doubles are written plainly
 * from 0.00001 to below 1e16 and with an exponent outside that.
 */
#include "common/cell_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tabrivo::common {
namespace {

struct CellCase {
  std::string_view json;
  std::string_view text;
};

TEST(CellText, FollowsTheCellValueRule) {
  constexpr CellCase kCases[] = {
      {R"("  科目 ")", "  科目 "},
      {"1001", "1001"},
      {"-5", "-5"},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", "9.223372036854776e18"},
      {"1234.56", "1234.56"},
      {"2.0", "2.0"},
      {"2e0", "2.0"},
      {"0.1", "0.1"},
      {"0.00001", "0.00001"},
      {"0.000001", "1e-6"},
      {"1e-7", "1e-7"},
      {"1.5e-9", "1.5e-9"},
      {"1e15", "1000000000000000.0"},
      {"9999999999999998.0", "9999999999999998.0"},
      {"1e16", "1e16"},
      {"1e21", "1e21"},
      {"-2.5e22", "-2.5e22"},
      {"0.0", "0.0"},
      {"true", "true"},
      {"false", "false"},
      {"null", ""},
      {"[1,2]", ""},
      {R"({"a":1})", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(cell_text(Json::parse(c.json)), c.text);
  }
}

TEST(CellText, DoubleTextRoundTrips) {
  for (const double value : {0.1 + 0.2, 1.0 / 3.0, -123456.789, 5e-5, 123456789012345.67}) {
    const std::string text = double_text(value);
    // The comparison is exact, so double_text must write enough digits for std::stod to return the
    // same double.
    EXPECT_EQ(std::stod(text), value) << text;
  }
}

}  // namespace
}  // namespace tabrivo::common
