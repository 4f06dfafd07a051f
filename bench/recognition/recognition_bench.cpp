// Recognition accuracy on the table of header blocks in layouts.json (the
// layouts of the common Chinese accounting systems' exports): per sheet
// type, the columns given their expected field and the sheets wholly right
// (every required field right, no field twice, the header rows and the
// rows to drop at the top right).
//
// Usage: recognition_bench [layouts.json]
#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "common/json.h"
#include "common/json_document.h"
#include "mapping/mapping_page.h"
#include "recognition/recognized_mapping.h"
#include "recognition/recognizer.h"

namespace {

using namespace tabrivo;

struct Tally {
  std::size_t columns = 0;
  std::size_t columns_right = 0;
  std::size_t sheets = 0;
  std::size_t sheets_right = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : TABRIVO_RECOGNITION_LAYOUTS;
  std::ifstream input(path);
  if (!input) {
    std::cerr << "cannot read " << path << '\n';
    return 2;
  }
  std::stringstream text;
  text << input.rdbuf();
  const Json table = Json::parse(text.str());

  std::map<std::string, Tally> tallies;
  for (const auto& sheet : table.at("sheets")) {
    const auto type = sheet.at("sheetType").get<std::string>();
    const auto style = sheet.at("style").get<std::string>();
    const auto page = *mapping::page_for_sheet_type(type);
    const auto document = common::JsonDocument::parse(sheet.at("rows").dump());
    const auto result =
        recognition::recognize(page, style, recognition::grid_sample(document->root().get_array().value_unsafe()));
    const auto& expected = sheet.at("fields");
    auto& tally = tallies[type];
    bool whole = result.header_rows == sheet.at("headerRows").get<std::vector<std::size_t>>() &&
                 result.before_num == sheet.at("before_num").get<std::size_t>();
    std::string wrong;
    for (std::size_t column = 0; column < expected.size(); ++column) {
      const auto want = expected[column].get<std::string>();
      const bool right = column < result.columns.size() && result.columns[column].field == want;
      ++tally.columns;
      tally.columns_right += right ? 1 : 0;
      if (!right) {
        whole = false;
        wrong += fmt::format(" [{}] {} ≠ {}", column, column < result.columns.size() ? result.columns[column].field : "?", want);
      }
    }
    ++tally.sheets;
    tally.sheets_right += whole ? 1 : 0;
    if (!whole) std::cout << fmt::format("wrong: {}{}\n", sheet.at("name").get<std::string>(), wrong);
  }
  std::cout << fmt::format("{:<14} {:>8} {:>12} {:>8} {:>12}\n", "sheet type", "columns", "right", "sheets", "wholly right");
  Tally all;
  for (const auto& [type, tally] : tallies) {
    std::cout << fmt::format("{:<14} {:>8} {:>7} {:>3.0f}% {:>8} {:>7} {:>3.0f}%\n", type, tally.columns, tally.columns_right,
                             100.0 * static_cast<double>(tally.columns_right) / static_cast<double>(tally.columns),
                             tally.sheets, tally.sheets_right,
                             100.0 * static_cast<double>(tally.sheets_right) / static_cast<double>(tally.sheets));
    all.columns += tally.columns;
    all.columns_right += tally.columns_right;
    all.sheets += tally.sheets;
    all.sheets_right += tally.sheets_right;
  }
  std::cout << fmt::format("{:<14} {:>8} {:>7} {:>3.0f}% {:>8} {:>7} {:>3.0f}%\n", "all", all.columns, all.columns_right,
                           100.0 * static_cast<double>(all.columns_right) / static_cast<double>(all.columns), all.sheets,
                           all.sheets_right, 100.0 * static_cast<double>(all.sheets_right) / static_cast<double>(all.sheets));
  return 0;
}
