/*
 * Checks that parse_response_data accepts only a complete JSON object whose code, data and message
 * all have the right type and range, and gives nothing for any other text.
 */
#include "update/response_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tabrivo::update {
namespace {

TEST(ResponseData, ReadsTheThreeMembers) {
  // Member order and extra members do not matter, and 255 is the highest code accepted.
  const std::optional<ResponseData> answer =
      parse_response_data(R"({"message":"ok","data":"0.2.0","code":255,"extra":[1]})");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->code, 255);
  EXPECT_EQ(answer->data, "0.2.0");
  EXPECT_EQ(answer->message, "ok");
}

TEST(ResponseData, RejectsEverythingElse) {
  struct Case {
    std::string_view text;
    std::string_view why;
  };
  // The object cases each break a single rule. The code must be written as an integer from 0 to
  // 255, so 1.0 fails like 256 and -1, and text after a complete object spoils the whole answer.
  constexpr Case kCases[] = {
      {R"({"code":0,"data":"0.1.9"})", "message missing"},
      {R"({"code":0,"message":""})", "data missing"},
      {R"({"data":"0.1.9","message":""})", "code missing"},
      {R"({"code":256,"data":"0.1.9","message":""})", "code above 255"},
      {R"({"code":-1,"data":"0.1.9","message":""})", "negative code"},
      {R"({"code":1.0,"data":"0.1.9","message":""})", "code not an integer"},
      {R"({"code":"0","data":"0.1.9","message":""})", "code a string"},
      {R"({"code":0,"data":19,"message":""})", "data not a string"},
      {R"({"code":0,"data":"0.1.9","message":null})", "message null"},
      {R"([0,"0.1.9",""])", "not an object"},
      {R"({"code":0,"data":"0.1.9","message":""} x)", "trailing text"},
      {"<html><body>502 Bad Gateway</body></html>", "an HTML page"},
      {"", "empty"},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(parse_response_data(c.text).has_value()) << c.why;
  }
}

}  // namespace
}  // namespace tabrivo::update
