/*
 * Takes a mapping's steps from their JSON form to the arguments of the cleaning command. The list
 * from read_mapping_steps goes through prepare_grid to apply_grid_steps, which runs the steps on
 * the middle rows and writes the whole grid out as JSON text again; that text is parsed anew
 * before apply_mapping reads it. preview_steps sends a window of the sheet through the same
 * apply_grid_steps. Row numbers travel beside the rows: counted from the sheet's top in
 * apply_grid_steps and the preview, from the grid's top in PreparedGrid, where
 * prepared_cleaning_arguments picks them up.
 */
#include "mapping/sheet_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "mapping/page_mapping.h"
#include "steps/apply_steps.h"
#include "steps/steps_texts.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kPostingDate = "记账时间";

}  // namespace

steps::Cell cell_of(simdjson::dom::element cell) {
  switch (cell.type()) {
    case simdjson::dom::element_type::STRING:
      return std::string(cell.get_string().value_unsafe());
    case simdjson::dom::element_type::INT64:
      return cell.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
      // simdjson reports UINT64 just for integers too large for int64, so the value goes on as a
      // double and may lose its last digits.
      return static_cast<double>(cell.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
      return cell.get_double().value_unsafe();
    case simdjson::dom::element_type::BOOL:
      return cell.get_bool().value_unsafe();
    default:
      // JSON null becomes the empty cell, and so does a nested array or object.
      return std::monostate{};
  }
}

namespace {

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

// A missing member, a text or a number with a fraction part such as 2.0 reads as 0. A negative
// count comes back as it is, so callers clamp the result.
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
    // A derived field passes without being in the page's list, while kNotApplicable is refused
    // even if the list holds it.
    return is_derived_field(page, field) ||
           (field != kNotApplicable &&
            std::any_of(fields.begin(), fields.end(), [&](const TargetField& target) { return target.name == field; }));
  });
}

std::string page_step_message(const steps::StepError& error, const Json& steps) {
  // The member reads "steps[2]" or "steps[2].columns[1]".
  const std::string& member = error.member();
  // The first bracket pair is the step's own, so later ones stay in the inner part.
  // "steps[2].columns[1]" has open 5 and close 7: index 2, shown as step 3, and the inner part
  // from position 9, "columns[1]". "steps[2]" ends at close, which leaves the inner part empty.
  const auto open = member.find('[');
  const auto close = member.find(']');
  if (member.rfind("steps[", 0) != 0 || close == std::string::npos) return error.what();
  const std::size_t index = std::stoul(member.substr(open + 1, close - open - 1));
  std::string name;
  // `steps` is the page's raw list, so each level is checked before it is read; an entry that is
  // no object or has an unknown op ends up named "?".
  if (steps.is_array() && index < steps.size() && steps[index].is_object()) {
    const auto op = steps[index].find("op");
    for (const auto& known : steps::texts::kOpNames) {
      if (op != steps[index].end() && op->is_string() && op->get<std::string>() == known.op) name = known.name;
    }
  }
  if (name.empty()) name = "?";
  const std::string inner = close + 2 < member.size() ? member.substr(close + 2) : std::string();
  return fmt::format(fmt::runtime(steps::texts::kPageStepProblem), index + 1, name,
                     inner.empty() ? std::string() : fmt::format(fmt::runtime(steps::texts::kPageStepMember), inner),
                     error.problem());
}

SteppedGrid apply_grid_steps(simdjson::dom::array grid, const Json& mapping,
                             const std::vector<steps::Step>& steps, std::size_t rows_above) {
  std::vector<simdjson::dom::array> rows;
  for (simdjson::dom::element row : grid) {
    simdjson::dom::array cells;
    rows.push_back(row.get_array().get(cells) ? simdjson::dom::array() : cells);
  }
  const std::size_t column_count = rows.empty() ? 0 : rows.front().size();
  const auto row_count = static_cast<std::int64_t>(rows.size());
  // Both bounds are clamped so that first <= end <= row count. With 10 rows, before_num 2 and
  // after_num 3 the steps get rows [2, 7); with before_num 8 and after_num 5 the end is raised
  // from 5 to 8 and the window is empty, so no row is written twice.
  const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(count_or_zero(mapping, "before_num"), 0, row_count));
  const auto end = static_cast<std::size_t>(
      std::clamp<std::int64_t>(row_count - count_or_zero(mapping, "after_num"), static_cast<std::int64_t>(first), row_count));

  steps::StepContext context;
  context.column_count = column_count;
  // With 4 sheet rows above the grid and 2 rows skipped, the window's first row is sheet row 7.
  context.first_row_number = rows_above + first + 1;
  const Json& names = mapping.at("columns_name");
  for (std::size_t column = 0; column < names.size() && column < column_count; ++column) {
    // Columns past the grid's width are not considered, and when several carry this title the last
    // one is taken. `columns_name` and `year` must be present, since at() throws without them.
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
  // Reopens the row's own JSON by dropping its closing bracket, then pads it to the new width.
  // With two added columns [1,2] becomes [1,2,null,null]; an empty row is down to "[" and so takes
  // its first null without a comma.
  const auto append_untouched = [&](simdjson::dom::array row) {
    if (out.size() > 1) out += ',';
    std::string text = simdjson::to_string(row);
    text.pop_back();
    out += text;
    for (std::size_t cell = 0; cell < added; ++cell) out += text.size() > 1 || cell > 0 ? ",null" : "null";
    out += ']';
  };
  // One number per row written below, in the same order: top rows, stepped rows, bottom rows. A
  // change to one of the two sequences has to be made in the other.
  std::vector<std::uint32_t> numbers;
  numbers.reserve(first + stepped.row_numbers.size() + (rows.size() - end));
  const auto sheet_row = [&](std::size_t index) { return static_cast<std::uint32_t>(rows_above + index + 1); };
  for (std::size_t index = 0; index < first; ++index) numbers.push_back(sheet_row(index));
  for (const auto number : stepped.row_numbers) numbers.push_back(static_cast<std::uint32_t>(number));
  for (std::size_t index = end; index < rows.size(); ++index) numbers.push_back(sheet_row(index));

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
  // The last member is the row count before the steps, so that it still includes the rows they
  // dropped.
  return SteppedGrid{std::move(out), std::move(stepped.added_fields), std::move(numbers), rows.size()};
}

void name_added_columns(AppliedMapping& applied, const std::vector<std::string>& fields,
                        MappingPage page, std::string_view balance_style) {
  const auto& targets = field_list(page, balance_style);
  // The added columns sit at the end: with 8 titles and 2 fields they start at 6. The min keeps
  // the subtraction from wrapping when there are more fields than titles.
  const std::size_t first = applied.titles.size() - std::min(fields.size(), applied.titles.size());
  for (std::size_t index = 0; index + first < applied.titles.size(); ++index) {
    applied.titles[first + index] = fields[index];
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const TargetField& field) { return field.name == fields[index]; });
    // A field of the page's list takes that field's label. A derived field outside the list counts
    // as required, and any other as wanted if present.
    applied.labels[first + index] = target != targets.end()           ? std::string(target->label)
                                    : is_derived_field(page, fields[index]) ? std::string(kRequiredLabel)
                                                                            : std::string(kIfPresentLabel);
  }
}

StepPreview preview_steps(simdjson::dom::array window, std::size_t window_first, std::size_t shown_first,
                          std::size_t sheet_rows, const Json& mapping, const std::vector<steps::Step>& steps,
                          std::size_t grid_rows_above) {
  const auto rows = static_cast<std::int64_t>(window.size());
  const auto first = static_cast<std::int64_t>(window_first);
  const auto sheet = static_cast<std::int64_t>(sheet_rows);
  // The mapping's top and bottom rows, moved into the window.
  const auto begin = std::clamp<std::int64_t>(count_or_zero(mapping, "before_num"), 0, sheet);
  const auto end = std::clamp<std::int64_t>(sheet - count_or_zero(mapping, "after_num"), begin, sheet);
  // The counts are rewritten in a copy, relative to the window. For 100 sheet rows with before_num
  // 2 and after_num 3 the steps cover [2, 97); a window of rows 90 to 99 then gets before_num 0
  // and after_num 3, and one of rows 0 to 9 gets 2 and 0.
  Json local = mapping;
  local["before_num"] = std::clamp<std::int64_t>(begin - first, 0, rows);
  local["after_num"] = std::clamp<std::int64_t>(first + rows - end, 0, rows);
  auto stepped = apply_grid_steps(window, local, steps, grid_rows_above + window_first);
  // `kept` and its iterator view this document, so it has to live until the loop below is done.
  const auto document = common::JsonDocument::parse(stepped.grid_text);
  const auto kept = document->root().get_array().value_unsafe();

  StepPreview preview;
  preview.rows_json = "[";
  auto kept_row = kept.begin();
  std::size_t kept_index = 0;
  std::size_t sheet_row = grid_rows_above + window_first;
  for (simdjson::dom::element row : window) {
    ++sheet_row;  // 1-based from here
    // Walks the window and the kept rows in step, which relies on row_numbers rising. With kept
    // numbers 5 and 7, window row 6 matches neither and is marked dropped, while the iterator
    // waits at 7.
    const bool is_kept =
        kept_index < stepped.row_numbers.size() && stepped.row_numbers[kept_index] == sheet_row;
    std::string cells;
    if (is_kept) {
      cells = simdjson::to_string(*kept_row);
      ++kept_row;
      ++kept_index;
    } else {
      cells = simdjson::to_string(row);
      cells.pop_back();
      for (std::size_t cell = 0; cell < stepped.added_fields.size(); ++cell) {
        cells += cells.size() > 1 || cell > 0 ? ",null" : "null";
      }
      cells += ']';
    }
    // Rows above the shown ones are skipped only here, after a kept one has moved the iterator on;
    // skipping earlier would leave it behind for the rows that follow.
    if (sheet_row <= grid_rows_above + shown_first) continue;
    if (preview.rows_json.size() > 1) preview.rows_json += ',';
    preview.rows_json += cells;
    preview.row_numbers.push_back(static_cast<std::uint32_t>(sheet_row));
    preview.dropped.push_back(!is_kept);
  }
  preview.rows_json += ']';
  preview.added_fields = std::move(stepped.added_fields);
  return preview;
}

PreparedGrid prepare_grid(std::shared_ptr<const common::JsonDocument> document, simdjson::dom::array grid,
                          const Json& mapping, const std::vector<steps::Step>& steps, MappingPage page,
                          std::string_view balance_style, std::uint32_t first_sheet_row) {
  PreparedGrid prepared{std::move(document), grid, nullptr, {}, std::nullopt};
  std::vector<std::string> added_fields;
  if (!steps.empty()) {
    // The max keeps a first_sheet_row of 0 from wrapping around to a huge count.
    const std::uint32_t rows_above = std::max<std::uint32_t>(first_sheet_row, 1) - 1;
    auto stepped = apply_grid_steps(grid, mapping, steps, rows_above);
    // The steps ran with sheet numbers for the sake of their messages; here they become grid
    // numbers. With first_sheet_row 5, sheet row 7 turns into 3.
    for (auto& number : stepped.row_numbers) number -= rows_above;
    // Replacing the document may free the one `grid` views, so this comes after the steps have
    // read it, and prepared.grid is pointed at the new one at once.
    prepared.document = common::JsonDocument::parse(stepped.grid_text);
    prepared.grid = prepared.document->root().get_array().value_unsafe();
    added_fields = std::move(stepped.added_fields);
    prepared.sheet_rows.emplace(std::move(stepped.row_numbers), stepped.sheet_rows);
  }
  // The rows view the document `prepared` holds.
  prepared.rows = std::make_shared<common::JsonGridRows>(prepared.grid);
  prepared.applied = apply_mapping(mapping, *prepared.rows);
  // Has to follow apply_mapping, whose titles and labels it overwrites for the added columns.
  // Without steps added_fields is empty and nothing changes.
  name_added_columns(prepared.applied, added_fields, page, balance_style);
  return prepared;
}

PreparedGrid prepare_rows(std::shared_ptr<const common::GridRows> rows, const Json& mapping) {
  PreparedGrid prepared{nullptr, {}, std::move(rows), {}, std::nullopt};
  // `rows` has been moved from, so the mapping reads through prepared.rows. `document` and `grid`
  // stay empty here, and prepared_cleaning_arguments reads `grid`.
  prepared.applied = apply_mapping(mapping, *prepared.rows);
  return prepared;
}

std::string prepared_cleaning_arguments(const PreparedGrid& prepared, MappingPage page,
                                        std::string_view balance_style, std::string_view file_path,
                                        std::string_view sheet_name) {
  std::string arguments =
      cleaning_arguments(prepared.applied, page, prepared.grid, balance_style, file_path, sheet_name);
  if (prepared.sheet_rows) {
    // Reopens the arguments object to add two members. This needs text that ends in its closing
    // brace and already holds a member, as the addition starts with a comma.
    arguments.pop_back();
    arguments += R"(,"rowNumbers":)";
    arguments += Json(prepared.sheet_rows->first).dump();
    arguments += R"(,"sheetRows":)";
    arguments += std::to_string(prepared.sheet_rows->second);
    arguments += '}';
  }
  return arguments;
}

}  // namespace tabrivo::mapping
