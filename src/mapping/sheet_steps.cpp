#include "mapping/sheet_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "steps/apply_steps.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kPostingDate = "记账时间";

steps::Cell cell_of(simdjson::dom::element cell) {
  switch (cell.type()) {
    case simdjson::dom::element_type::STRING:
      return std::string(cell.get_string().value_unsafe());
    case simdjson::dom::element_type::INT64:
      return cell.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
      return static_cast<double>(cell.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
      return cell.get_double().value_unsafe();
    case simdjson::dom::element_type::BOOL:
      return cell.get_bool().value_unsafe();
    default:
      return std::monostate{};
  }
}

// A number keeps its kind through the JSON text: a double always has a
// point or an exponent, so 3.0 reads back as the double the sheet held.
void append_cell(std::string& out, const steps::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) {
    out += Json(*text).dump();
  } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
    out += std::to_string(*whole);
  } else if (const auto* number = std::get_if<double>(&cell)) {
    std::string written = fmt::format("{}", *number);
    if (written.find_first_of(".eE") == std::string::npos) written += ".0";
    out += written;
  } else if (const auto* flag = std::get_if<bool>(&cell)) {
    out += *flag ? "true" : "false";
  } else {
    out += "null";
  }
}

std::int64_t count_or_zero(const Json& mapping, const char* key) {
  const auto found = mapping.find(key);
  return found != mapping.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

}  // namespace

std::vector<steps::Step> read_mapping_steps(const Json& mapping, MappingPage page,
                                            std::string_view balance_style) {
  const auto found = mapping.find("steps");
  if (found == mapping.end()) return {};
  const auto& fields = field_list(page, balance_style);
  return steps::read_steps(*found, "steps", [&](std::string_view field) {
    return field != kNotApplicable &&
           std::any_of(fields.begin(), fields.end(), [&](const TargetField& target) { return target.name == field; });
  });
}

SteppedGrid apply_grid_steps(simdjson::dom::array grid, const Json& mapping,
                             const std::vector<steps::Step>& steps) {
  std::vector<simdjson::dom::array> rows;
  for (simdjson::dom::element row : grid) {
    simdjson::dom::array cells;
    rows.push_back(row.get_array().get(cells) ? simdjson::dom::array() : cells);
  }
  const std::size_t column_count = rows.empty() ? 0 : rows.front().size();
  const auto row_count = static_cast<std::int64_t>(rows.size());
  const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(count_or_zero(mapping, "before_num"), 0, row_count));
  const auto end = static_cast<std::size_t>(
      std::clamp<std::int64_t>(row_count - count_or_zero(mapping, "after_num"), static_cast<std::int64_t>(first), row_count));

  steps::StepContext context;
  context.column_count = column_count;
  context.first_row_number = first + 1;
  const Json& names = mapping.at("columns_name");
  for (std::size_t column = 0; column < names.size() && column < column_count; ++column) {
    if (names[column].at("title") == kPostingDate) context.date_column = column;
  }
  if (const Json& year = mapping.at("year"); year.is_number_integer()) context.fallback_year = year.get<std::int64_t>();

  std::vector<steps::Row> window;
  window.reserve(end - first);
  for (std::size_t index = first; index < end; ++index) {
    steps::Row row;
    for (simdjson::dom::element cell : rows[index]) row.push_back(cell_of(cell));
    window.push_back(std::move(row));
  }
  auto stepped = steps::apply_steps(std::move(window), steps, context);

  const std::size_t added = stepped.added_fields.size();
  std::string out = "[";
  const auto append_untouched = [&](simdjson::dom::array row) {
    if (out.size() > 1) out += ',';
    std::string text = simdjson::to_string(row);
    text.pop_back();
    out += text;
    for (std::size_t cell = 0; cell < added; ++cell) out += text.size() > 1 || cell > 0 ? ",null" : "null";
    out += ']';
  };
  for (std::size_t index = 0; index < first; ++index) append_untouched(rows[index]);
  for (const auto& row : stepped.rows) {
    if (out.size() > 1) out += ',';
    out += '[';
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
      if (cell > 0) out += ',';
      append_cell(out, row[cell]);
    }
    out += ']';
  }
  for (std::size_t index = end; index < rows.size(); ++index) append_untouched(rows[index]);
  out += ']';
  return SteppedGrid{std::move(out), std::move(stepped.added_fields)};
}

void name_added_columns(AppliedMapping& applied, const std::vector<std::string>& fields,
                        MappingPage page, std::string_view balance_style) {
  const auto& targets = field_list(page, balance_style);
  const std::size_t first = applied.titles.size() - std::min(fields.size(), applied.titles.size());
  for (std::size_t index = 0; index + first < applied.titles.size(); ++index) {
    applied.titles[first + index] = fields[index];
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const TargetField& field) { return field.name == fields[index]; });
    applied.labels[first + index] = target != targets.end() ? std::string(target->label) : std::string(kIfPresentLabel);
  }
}

}  // namespace tabrivo::mapping
