#include "common/json_document.h"

#include <gtest/gtest.h>

namespace tabrivo::common {
namespace {

TEST(JsonDocument, ConvertsToOrderedJson) {
  const auto document = JsonDocument::parse(R"({"b":1,"a":[true,null,"x",2.5,-3]})");
  EXPECT_EQ(to_json(document->root()).dump(), R"({"b":1,"a":[true,null,"x",2.5,-3]})");
}

TEST(JsonDocument, RejectsMalformedText) {
  EXPECT_THROW(JsonDocument::parse("{\"a\":"), JsonParseError);
  EXPECT_THROW(JsonDocument::parse(""), JsonParseError);
}

}  // namespace
}  // namespace tabrivo::common
