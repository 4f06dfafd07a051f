// Runs the shared cases of the mapping pages' rules (also run by the pages'
// own tests) against the batch conversion's implementation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mapping/derived_cells.h"
#include "mapping/mapping_checks.h"
#include "common/display_error.h"
#include "common/json.h"
#include "common/json_document.h"

namespace tabrivo::mapping {
namespace {

// The file is read and parsed once, on the first call, and kept for the whole run. A file that
// cannot be opened leaves the text empty, and parsing that throws.
const Json& shared_cases() {
  static const Json cases = [] {
    std::ifstream input(TABRIVO_MAPPING_RULES_FILE);
    std::stringstream text;
    text << input.rdbuf();
    return Json::parse(text.str());
  }();
  // Without these checks, a file with an empty list would let the loops below pass without testing
  // anything.
  EXPECT_FALSE(cases.at("checks").empty());
  EXPECT_FALSE(cases.at("derivations").empty());
  return cases;
}

MappingPage page_named(const Json& name) {
  const auto page = page_for_route_name(name.get<std::string>());
  EXPECT_TRUE(page.has_value()) << name;
  // An unknown page name has already failed the test by now. The fallback lets the case run on
  // instead of reading an empty optional.
  return page.value_or(MappingPage::Balance);
}

TEST(MappingRules, ChecksMatchTheSharedCases) {
  for (const auto& c : shared_cases().at("checks")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    const auto result = check_mapping(page_named(c.at("page")), c.at("style").get<std::string>(),
                                      c.at("titles").get<std::vector<std::string>>());
    // Messages and red columns are compared as lists, so their order is part of the rule the pages
    // share.
    EXPECT_EQ(result.messages, c.at("messages").get<std::vector<std::string>>());
    EXPECT_EQ(result.red_columns, c.at("red").get<std::vector<std::size_t>>());
  }
}

// A shared case gives just what it needs. A year or account setting left out keeps the default of
// DerivationParameters, while before_num and after_num become 0, so no rows are cut off at either
// end.
DerivationParameters parameters_of(const Json& c) {
  DerivationParameters parameters;
  const Json clearing = c.value("clearing", Json::object());
  if (clearing.contains("year")) parameters.year = clearing.at("year").get<std::int64_t>();
  parameters.account_num = clearing.value("account_num", parameters.account_num);
  parameters.account_name = clearing.value("account_name", parameters.account_name);
  parameters.before_num = clearing.value("before_num", std::int64_t{0});
  parameters.after_num = clearing.value("after_num", std::int64_t{0});
  if (c.contains("directions")) {
    // Needs nine entries, for the digits 1 to 9 in order; index 0 is the side of codes starting
    // with 1.
    for (std::size_t digit = 0; digit < 9; ++digit) {
      parameters.directions.first_digit[digit] = c.at("directions")[digit].get<std::string>();
    }
  }
  // A member left out is passed on as null, which reads as the default preset, and likewise as no
  // overrides on the next line.
  parameters.directions.preset = read_direction_preset(c.value("direction_preset", Json()));
  parameters.directions.overrides = read_direction_overrides(c.value("direction_overrides", Json()));
  parameters.use_directions = c.value("checkbox", false);
  return parameters;
}

TEST(MappingRules, DerivedCellsMatchTheSharedCases) {
  for (const auto& c : shared_cases().at("derivations")) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    // The case's grid is written out and parsed again because derive_cells reads rows of a
    // JsonDocument. The document has to stay alive as long as grid is used.
    const auto document = common::JsonDocument::parse(c.at("grid").dump());
    const auto grid = document->root().get_array().value();
    const auto titles = c.at("titles").get<std::vector<std::string>>();
    const auto page = page_named(c.at("page"));

    if (c.contains("error")) {
      try {
        derive_cells(page, titles, common::JsonGridRows(grid), parameters_of(c));
        // Reached when no error came. An exception of another type is not caught here and fails
        // the test by itself.
        ADD_FAILURE() << "expected the message " << c.at("error");
      } catch (const common::DisplayError& error) {
        EXPECT_EQ(error.what(), c.at("error").get<std::string>());
      }
      // A case with an error has no result to compare, so the checks of the appended columns and
      // the grid are skipped.
      continue;
    }

    const auto derived = derive_cells(page, titles, common::JsonGridRows(grid), parameters_of(c));
    Json appended = Json::array();
    for (const auto& column : derived) {
      appended.push_back(Json{{"title", column.header.title},
                              {"label", std::string(column.header.label)},
                              {"dataKey", column.header.data_key}});
    }
    EXPECT_EQ(appended, c.at("appended"));
    // Parsed before comparing, so that spacing in the written text does not matter.
    EXPECT_EQ(Json::parse(grid_with_derived_columns(grid, derived)), c.at("expected_grid"));
  }
}

// Numbers and booleans become text as well: 3.0 loses its fraction and equals 3, 1.5 keeps it, and
// null becomes empty text.
TEST(PageCellText, WritesCellsAsThePagesDo) {
  const struct {
    const char* cell;
    const char* text;
  } cases[] = {
      {R"("记-1")", "记-1"}, {"3", "3"},     {"3.0", "3"},        {"-12", "-12"},
      {"1.5", "1.5"},       {"true", "true"}, {"false", "false"}, {"null", ""},
  };
  for (const auto& c : cases) {
    const auto document = common::JsonDocument::parse(c.cell);
    EXPECT_EQ(page_cell_text(common::grid_cell(document->root())), c.text) << c.cell;
  }
}

}  // namespace
}  // namespace tabrivo::mapping
