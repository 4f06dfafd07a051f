// The benchmark's table of export layouts (bench/recognition/layouts.json):
// every sheet is recognised wholly right, with no change by the user.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.h"
#include "common/json_document.h"
#include "recognition/recognized_mapping.h"

namespace tabrivo::recognition {
namespace {

TEST(LayoutTable, EverySheetIsWhollyRight) {
  std::ifstream input(TABRIVO_RECOGNITION_LAYOUTS);
  ASSERT_TRUE(input);
  std::stringstream text;
  text << input.rdbuf();
  const Json table = Json::parse(text.str());
  ASSERT_GE(table.at("sheets").size(), 30U);
  for (const auto& sheet : table.at("sheets")) {
    SCOPED_TRACE(sheet.at("name").get<std::string>());
    const auto page = mapping::page_for_sheet_type(sheet.at("sheetType").get<std::string>());
    ASSERT_TRUE(page);
    const auto document = common::JsonDocument::parse(sheet.at("rows").dump());
    const auto result = recognize(*page, sheet.at("style").get<std::string>(),
                                  grid_sample(document->root().get_array().value_unsafe()));
    std::vector<std::string> fields;
    for (const auto& column : result.columns) fields.push_back(column.field);
    EXPECT_EQ(fields, sheet.at("fields").get<std::vector<std::string>>());
    EXPECT_EQ(result.header_rows, sheet.at("headerRows").get<std::vector<std::size_t>>());
    EXPECT_EQ(result.before_num, sheet.at("before_num").get<std::size_t>());
    for (const auto& message : result.messages) EXPECT_NE(message.kind, "error") << message.text;
  }
}

}  // namespace
}  // namespace tabrivo::recognition
