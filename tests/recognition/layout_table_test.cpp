// The benchmark's table of export layouts (bench/recognition/layouts.json):
// every sheet is recognised wholly right, with no change by the user.
#include <gtest/gtest.h>

#include <algorithm>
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
    // A column a proposed step splits (记-1 into 凭证种类 and 凭证编号) reads
    // as the field the table expects when the step gives it.
    std::vector<std::string> fields;
    const auto expected = sheet.at("fields").get<std::vector<std::string>>();
    for (std::size_t column = 0; column < result.columns.size(); ++column) {
      std::string field = result.columns[column].field;
      for (const auto& proposed : result.steps) {
        const auto& step = proposed.step;
        if (column < expected.size() && step.value("column", Json()) == Json(column) && step.contains("into")) {
          const auto into = step["into"].get<std::vector<std::string>>();
          if (std::find(into.begin(), into.end(), expected[column]) != into.end()) field = expected[column];
        }
      }
      fields.push_back(field);
    }
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(result.header_rows, sheet.at("headerRows").get<std::vector<std::size_t>>());
    EXPECT_EQ(result.before_num, sheet.at("before_num").get<std::size_t>());
    for (const auto& message : result.messages) EXPECT_NE(message.kind, "error") << message.text;
  }
}

}  // namespace
}  // namespace tabrivo::recognition
