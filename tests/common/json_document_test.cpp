#include "common/json_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrivo::common {
namespace {

TEST(JsonDocument, ConvertsToOrderedJson) {
  const auto document = JsonDocument::parse(R"({"b":1,"a":[true,null,"x",2.5,-3]})");
  EXPECT_EQ(to_json(document->root()).dump(), R"({"b":1,"a":[true,null,"x",2.5,-3]})");
}

TEST(JsonDocument, RejectsMalformedText) {
  EXPECT_THROW(JsonDocument::parse("{\"a\":"), JsonParseError);
  EXPECT_THROW(JsonDocument::parse(""), JsonParseError);
  EXPECT_THROW(JsonDocument::parse_owned("{\"a\":"), JsonParseError);
  EXPECT_THROW(JsonDocument::parse_owned(""), JsonParseError);
}

// A text given up to the parser is read in place when it has room for the
// padding and moved when it has not; either way the document outlives it
// and sees exactly the text, not the bytes after it.
TEST(JsonDocument, ParsesAnOwnedTextWithOrWithoutRoomAfterIt) {
  const std::string long_value(5000, 'x');
  const std::string texts[] = {
      R"([1,"二",[3]])",
      R"({"data":[["a",1.5],["b",null]],"v":")" + long_value + R"("})",
      "[0]",
  };
  for (const auto& text : texts) {
    for (const std::size_t spare : {std::size_t{0}, std::size_t{7}, std::size_t{200}}) {
      SCOPED_TRACE(text.substr(0, 40) + " spare " + std::to_string(spare));
      std::string owned;
      owned.reserve(text.size() + spare);
      owned = text;
      const auto document = JsonDocument::parse_owned(std::move(owned));
      EXPECT_EQ(to_json(document->root()).dump(), Json::parse(text).dump());
    }
  }
  // Bytes left in the string's spare room are not part of the text.
  std::string trailing = "[1,2]   ]]]";
  trailing.resize(5);
  EXPECT_EQ(to_json(JsonDocument::parse_owned(std::move(trailing))->root()).dump(), "[1,2]");
}

}  // namespace
}  // namespace tabrivo::common
