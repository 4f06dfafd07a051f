// Recognition accuracy on tables of header blocks: layouts.json (the
// layouts of the common Chinese accounting systems' exports, written beside
// the engine) and the held-out tables (each written before recognition was
// tuned for it, so their scores are the ones that tell how it does on
// exports nobody here has seen). Per table and sheet type: the columns given
// their expected field and the sheets wholly right (every field right, the
// header rows and the rows to drop at the top right, and, where the table
// states them, the rows to drop at the bottom, the steps, the balance style
// with the fields the sheet cannot give, and whether it holds only a header).
//
// Usage: recognition_bench [layouts.json [held_out.json ...]]
// (without arguments: layouts.json and the held-out tables
// held_out_layouts.json, held_out_layouts_2.json, held_out_layouts_3.json).
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
  // Sheets "auto" would stop on before generation (something unsure or
  // missing), right or not.
  std::size_t sheets_stopped = 0;
};

std::optional<Json> read_table(const std::string& path) {
  std::ifstream input(path);
  if (!input) return std::nullopt;
  std::stringstream text;
  text << input.rdbuf();
  return Json::parse(text.str());
}

// What a step is compared by: its op, the columns it reads and the fields it
// makes; a row filter by its op and column only (its words may differ).
std::string step_key(const Json& step) {
  const auto op = step.value("op", std::string());
  if (op == "keepRows" || op == "dropRows") return fmt::format("{} {}", op, step.value("column", Json()).dump());
  Json key = step;
  key.erase("debit");
  key.erase("credit");
  if (key.contains("columns") && key["columns"].is_array()) {
    auto columns = key["columns"].get<std::vector<std::size_t>>();
    std::sort(columns.begin(), columns.end());
    key["columns"] = columns;
  }
  return key.dump();
}

std::set<std::string> step_keys(const Json& steps) {
  std::set<std::string> keys;
  for (const auto& step : steps) keys.insert(step_key(step));
  return keys;
}

// The fields a proposed step makes out of `column`.
std::vector<std::string> split_fields(const recognition::Recognition& result, std::size_t column) {
  for (const auto& proposed : result.steps) {
    const auto& step = proposed.step;
    const bool reads = step.value("column", Json()) == Json(column) || step.value("amount", Json()) == Json(column);
    if (reads && step.contains("into")) return step["into"].get<std::vector<std::string>>();
  }
  return {};
}

void print_tallies(const std::string& title, const std::map<std::string, Tally>& tallies) {
  const auto line = [](const std::string& name, const Tally& tally) {
    std::cout << fmt::format("{:<14} {:>8} {:>7} {:>3.0f}% {:>8} {:>7} {:>3.0f}% {:>8}\n", name, tally.columns,
                             tally.columns_right,
                             100.0 * static_cast<double>(tally.columns_right) / static_cast<double>(tally.columns),
                             tally.sheets, tally.sheets_right,
                             100.0 * static_cast<double>(tally.sheets_right) / static_cast<double>(tally.sheets),
                             tally.sheets_stopped);
  };
  std::cout << title << '\n';
  std::cout << fmt::format("{:<14} {:>8} {:>12} {:>8} {:>12} {:>8}\n", "sheet type", "columns", "right", "sheets",
                           "wholly right", "auto stops");
  Tally all;
  for (const auto& [type, tally] : tallies) {
    line(type, tally);
    all.columns += tally.columns;
    all.columns_right += tally.columns_right;
    all.sheets += tally.sheets;
    all.sheets_right += tally.sheets_right;
    all.sheets_stopped += tally.sheets_stopped;
  }
  line("all", all);
}

std::map<std::string, Tally> score(const Json& table) {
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
    std::string wrong;
    const auto differs = [&](std::string_view what, const std::string& got, const std::string& want) {
      if (got != want) wrong += fmt::format(" [{}] {} ≠ {}", what, got, want);
    };
    differs("headerRows", Json(result.header_rows).dump(), sheet.at("headerRows").dump());
    differs("before_num", Json(result.before_num.value_or(0)).dump(), sheet.at("before_num").dump());
    if (sheet.contains("after_num")) {
      differs("after_num", Json(result.after_num.value_or(0)).dump(), sheet.at("after_num").dump());
    }
    differs("skip", result.header_only ? "true" : "false", sheet.value("skip", false) ? "true" : "false");
    if (sheet.contains("proposedStyle")) {
      differs("style", result.balance_style.value_or(style), sheet.at("proposedStyle").get<std::string>());
    }
    if (sheet.contains("missing")) differs("missing", Json(result.missing).dump(), sheet.at("missing").dump());
    if (sheet.contains("steps")) {
      Json proposed = Json::array();
      for (const auto& step : result.steps) proposed.push_back(step.step);
      if (step_keys(proposed) != step_keys(sheet.at("steps"))) {
        wrong += fmt::format(" [steps] {} ≠ {}", proposed.dump(), sheet.at("steps").dump());
      }
    }
    bool fields_right = true;
    for (std::size_t column = 0; column < expected.size(); ++column) {
      const auto want = expected[column].get<std::string>();
      const auto got = column < result.columns.size() ? result.columns[column].field : std::string("?");
      bool right = got == want;
      // A table that states no steps accepts a column a proposed step splits
      // into the expected field.
      if (!right && !sheet.contains("steps")) {
        const auto fields = split_fields(result, column);
        right = std::find(fields.begin(), fields.end(), want) != fields.end();
      }
      ++tally.columns;
      tally.columns_right += right ? 1 : 0;
      if (!right) {
        fields_right = false;
        wrong += fmt::format(" [{}] {} ≠ {}", column, got, want);
      }
    }
    ++tally.sheets;
    const auto unsettled = recognition::unsettled_parts(result, page, style);
    if (!unsettled.empty() && !result.header_only) {
      ++tally.sheets_stopped;
      std::cout << fmt::format("auto stops: {}: {}\n", sheet.at("name").get<std::string>(), unsettled.front());
    }
    const bool whole = fields_right && wrong.empty();
    tally.sheets_right += whole ? 1 : 0;
    if (!whole) std::cout << fmt::format("wrong: {}{}\n", sheet.at("name").get<std::string>(), wrong);
  }
  return tallies;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : TABRIVO_RECOGNITION_LAYOUTS;
  std::vector<std::string> held_out_paths;
  for (int arg = 2; arg < argc; ++arg) held_out_paths.emplace_back(argv[arg]);
  if (held_out_paths.empty()) held_out_paths = {TABRIVO_RECOGNITION_HELD_OUT, TABRIVO_RECOGNITION_HELD_OUT_2, TABRIVO_RECOGNITION_HELD_OUT_3};
  // Each held-out table is scored on its own: each was written before the
  // engine was tuned for it, at a different time.
  for (const auto& held_out_path : held_out_paths) {
    const auto held_out = read_table(held_out_path);
    if (!held_out) {
      std::cerr << "cannot read " << held_out_path << '\n';
      return 2;
    }
    print_tallies("held out (" + held_out_path + ")", score(*held_out));
  }
  const auto table = read_table(path);
  if (!table) {
    std::cerr << "cannot read " << path << '\n';
    return 2;
  }
  print_tallies("written beside the engine (" + path + ")", score(*table));
  return 0;
}
