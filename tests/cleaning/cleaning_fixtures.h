// Builders for cleaning requests in tests: a grid, a column mapping and the
// parameters, written as JSON text and parsed the way a command receives
// them (simdjson, read in place).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleaning/cleaning_request.h"
#include "cleaning/mapped_table.h"
#include "cleaning/request_records.h"
#include "common/json.h"
#include "common/json_document.h"
#include "table/table.h"

namespace tabrivo::cleaning::testing {

// A grid from rows of cell values. (A braced list of two values would read as
// a JSON object member, so rows are spelled as vectors.)
inline Json grid_of(std::initializer_list<std::vector<Json>> rows) {
  Json grid = Json::array();
  for (const auto& row : rows) grid.push_back(Json(row));
  return grid;
}

// One mapping record per title; the title 不适用 gets the label 其他, every
// other title 必选. dataKey is the position.
inline Json mapping_for(const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t position = 0; position < titles.size(); ++position) {
    columns.push_back({{"background", "#efefef"},
                       {"dataKey", position},
                       {"title", titles[position]},
                       {"label", titles[position] == "不适用" ? "其他" : "必选"},
                       {"width", 160},
                       {"padding", 0},
                       {"repeat", false}});
  }
  return columns;
}

struct Parameters {
  Json before_num = nullptr;
  Json after_num = nullptr;
  std::string column_name;
  std::string keywords;
};

inline Json clearing_for(const Parameters& parameters = {}) {
  return {{"year", 2022},
          {"account_num", "1000"},
          {"account_name", "客商辅助"},
          {"before_num", parameters.before_num},
          {"after_num", parameters.after_num},
          {"column_name", parameters.column_name},
          {"keywords", parameters.keywords}};
}

// A parsed request; views stay valid as long as this object lives.
struct ParsedRequest {
  std::shared_ptr<const common::JsonDocument> document;
  CleaningRequest request;
};

inline ParsedRequest parse_request(const Json& data, const Json& columns, const Json& clearing,
                                   std::string select_type = "余额分借贷两列") {
  const Json arguments = {{"data", data}, {"columns", columns}, {"clearing", clearing}};
  ParsedRequest parsed{common::JsonDocument::parse(arguments.dump()), {}};
  const auto root = parsed.document->root().get_object().value();
  parsed.request = CleaningRequest{std::make_shared<common::JsonGridRows>(root["data"].get_array().value()),
                                   root["columns"].get_array().value(),
                                   root["clearing"].get_object().value(), std::move(select_type)};
  return parsed;
}

inline table::Table mapped_table(const Json& grid, const std::vector<std::string>& titles,
                                 const Parameters& parameters = {}) {
  const auto parsed = parse_request(grid, mapping_for(titles), clearing_for(parameters));
  return build_mapped_table(*parsed.request.data, parsed.request.columns,
                            read_clearing_balance(parsed.request.clearing));
}

// The texts of a text column, missing values as "<missing>".
inline std::vector<std::string> texts_of(const table::Table& table, std::string_view name) {
  std::vector<std::string> out;
  const auto& column = table.column(name);
  for (std::size_t row = 0; row < column.size(); ++row) {
    const auto value = column.text(row);
    out.emplace_back(value ? std::string(*value) : "<missing>");
  }
  return out;
}

inline std::vector<double> floats_of(const table::Table& table, std::string_view name) {
  std::vector<double> out;
  const auto& column = table.column(name);
  for (std::size_t row = 0; row < column.size(); ++row) out.push_back(column.float64(row).value());
  return out;
}

}  // namespace tabrivo::cleaning::testing
