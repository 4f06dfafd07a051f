/*
 * Converts between a mapping page's form and the JSON around it. `mapping_of_page` turns loosely
 * typed form values into a complete mapping record, `check_message` words a refused check as one
 * line, and `cleaning_arguments` writes the argument text for a cleaning from an applied mapping
 * and its grid. Odd or absent form values become defaults, nulls or empty texts.
 */
#include "mapping/page_mapping.h"

#include <fmt/format.h>

#include "mapping/derived_cells.h"
#include "mapping/mapping_texts.h"

namespace tabrivo::mapping {
namespace {

// The fallback covers a record that is no object, a missing key and a value that is no string. An
// empty string that is present is kept, so a cleared account number stays empty and does not turn
// back into "1000".
Json text_or(const Json& record, std::string_view key, std::string_view fallback) {
  const auto found = record.is_object() ? record.find(key) : record.end();
  if (record.is_object() && found != record.end() && found->is_string()) return *found;
  return std::string(fallback);
}

// A whole number, or null (the form's empty field).
Json count_or_null(const Json& record, std::string_view key) {
  // Zero is kept as 0 and is distinct from null. The text "3" and the fraction 3.0 both become
  // null.
  if (!record.is_object()) return nullptr;
  const auto found = record.find(key);
  if (found != record.end() && found->is_number_integer()) return *found;
  return nullptr;
}

// Starts from the default of each first digit and replaces it where the form has a usable entry,
// given either as a string or as an object with a "borrowing" string. The result keeps the
// defaults' length: a one-entry list changes digit 0 and leaves the rest, and surplus entries are
// ignored.
Json directions_of(const Json& borrowing) {
  const DerivationParameters defaults;
  Json directions = Json::array();
  for (std::size_t digit = 0; digit < defaults.directions.first_digit.size(); ++digit) {
    std::string direction = defaults.directions.first_digit[digit];
    if (borrowing.is_array() && digit < borrowing.size()) {
      const Json& entry = borrowing[digit];
      if (entry.is_string()) direction = entry.get<std::string>();
      if (entry.is_object() && entry.contains("borrowing") && entry["borrowing"].is_string()) {
        direction = entry["borrowing"].get<std::string>();
      }
    }
    directions.push_back(direction);
  }
  return directions;
}

}  // namespace

Json mapping_of_page(const Json& columns, const Json& clearing, const Json& borrowing, bool checkbox,
                     const Json& direction_preset, const Json& direction_overrides) {
  const DerivationParameters defaults;
  Json names = Json::array();
  if (columns.is_array()) {
    for (const Json& column : columns) {
      // A column without a usable title is kept with an empty one. This preserves the column
      // positions and lets `check_mapping` report it.
      names.push_back({{"title", text_or(column, "title", "")}, {"label", text_or(column, "label", "")}});
    }
  }
  Json mapping{{"columns_name", std::move(names)},
              {"year", count_or_null(clearing, "year")},
              {"account_num", text_or(clearing, "account_num", defaults.account_num)},
              {"account_name", text_or(clearing, "account_name", defaults.account_name)},
              {"before_num", count_or_null(clearing, "before_num")},
              {"after_num", count_or_null(clearing, "after_num")},
              {"column_name", text_or(clearing, "column_name", "")},
              {"keywords", text_or(clearing, "keywords", "")},
              {"borrow_direction", directions_of(borrowing)},
              {"checkbox", checkbox}};
  copy_direction_members(Json{{"direction_preset", direction_preset}, {"direction_overrides", direction_overrides}},
                         mapping);
  return mapping;
}

// Call this for a failed check only, since a passed one has no first message. `applied` must hold
// the titles that were checked, because the red positions index into them. Red columns 0 and 2,
// both 科目编号, add "（第1列“科目编号”、第3列“科目编号”）".
std::string check_message(const MappingCheck& check, const AppliedMapping& applied) {
  // The first message is enough: when there are several they repeat one text, and the brackets
  // name the columns.
  std::string text = check.messages.front();
  if (!check.red_columns.empty()) {
    std::string columns;
    for (const auto column : check.red_columns) {
      if (!columns.empty()) columns += texts::kColumnJoin;
      columns += fmt::format(fmt::runtime(texts::kMarkedColumn), column + 1, applied.titles[column]);
    }
    text += fmt::format(fmt::runtime(texts::kMarkedColumns), columns);
  }
  return text;
}

std::string cleaning_arguments(const AppliedMapping& applied, MappingPage page, simdjson::dom::array grid,
                               std::string_view balance_style, std::string_view file_path,
                               std::string_view sheet_name) {
  // Derived once and used for both the rows and the column list, so the appended cells and their
  // headers keep the same order. A refusal by the rules throws here, before any text is built.
  const auto derived = derive_cells(page, applied.titles, common::JsonGridRows(grid), applied.derivation);
  std::string arguments = R"({"data":)";
  // The grid is already JSON text and goes in as it is. The plain strings below pass through
  // `dump`, which adds the quotes and escapes characters such as the backslashes of a Windows
  // path.
  arguments += grid_with_derived_columns(grid, derived);
  arguments += R"(,"columns":)";
  arguments += column_objects(applied, derived).dump();
  arguments += R"(,"clearing":)";
  arguments += applied.clearing.dump();
  arguments += R"(,"selectType":)";
  arguments += Json(std::string(balance_style)).dump();
  arguments += R"(,"filePath":)";
  arguments += Json(std::string(file_path)).dump();
  arguments += R"(,"sheet":)";
  arguments += Json(std::string(sheet_name)).dump();
  arguments += '}';
  return arguments;
}

}  // namespace tabrivo::mapping
