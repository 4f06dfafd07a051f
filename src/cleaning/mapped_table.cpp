#include "cleaning/mapped_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "cleaning/amount_column.h"
#include "cleaning/cleaning_texts.h"
#include "cleaning/grid_columns.h"
#include "cleaning/keyword_filter.h"
#include "common/display_error.h"
#include "common/text.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {
namespace {

using common::DisplayError;

// Which grid columns survive the mapping, and under which names.
struct ColumnPlan {
  std::vector<std::size_t> positions;  // ascending grid positions
  std::vector<std::string> names;      // one per position
};

// Walks the records from the last to the first: a 其他 record removes the
// grid column its dataKey names; every other record puts its title in front
// of the names. The names then go, in order, to the columns left.
ColumnPlan plan_columns(const std::vector<ColumnsObject>& records, std::size_t grid_columns) {
  std::vector<bool> kept(grid_columns, true);
  std::deque<std::string> names;
  for (std::size_t idx = records.size(); idx-- > 0;) {
    const ColumnsObject& record = records[idx];
    if (record.label == kLabelOther) {
      if (record.data_key >= grid_columns || !kept[record.data_key]) {
        throw DisplayError(
            fmt::format(fmt::runtime(texts::kColumnsDroppedUnknown), idx + 1, record.data_key + 1));
      }
      kept[record.data_key] = false;
    } else {
      names.push_front(record.title);
    }
  }

  ColumnPlan plan;
  for (std::size_t position = 0; position < grid_columns; ++position) {
    if (kept[position]) plan.positions.push_back(position);
  }
  if (plan.positions.size() != names.size()) {
    throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsCountMismatch), names.size(),
                                   plan.positions.size()));
  }
  plan.names.assign(names.begin(), names.end());

  std::unordered_map<std::string_view, std::size_t> first_position;
  for (std::size_t k = 0; k < plan.names.size(); ++k) {
    const std::size_t grid_column = plan.positions[k] + 1;
    if (plan.names[k].empty()) {
      throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsEmptyTitle), grid_column));
    }
    const auto [it, inserted] = first_position.try_emplace(plan.names[k], grid_column);
    if (!inserted) {
      throw DisplayError(fmt::format(fmt::runtime(texts::kColumnsDuplicateTitle), plan.names[k],
                                     it->second, grid_column));
    }
  }
  if (!first_position.contains(kAccountCode)) {
    throw DisplayError(std::string(texts::kColumnsNoAccountCode));
  }
  return plan;
}

// Rows [first, end) left after removing `before_num` rows at the top and
// `after_num` at the bottom. A negative before_num removes nothing.
std::pair<std::size_t, std::size_t> kept_row_range(std::size_t row_count,
                                                   const ClearingBalance& clearing) {
  const std::int64_t before = std::max<std::int64_t>(clearing.before_num.value_or(0), 0);
  const std::size_t first = std::min(static_cast<std::size_t>(before), row_count);
  const std::size_t left = row_count - first;
  const std::size_t after = static_cast<std::size_t>(
      std::min<std::uint64_t>(clearing.after_num.value_or(0), left));
  return {first, row_count - after};
}

// A text column of the kept rows, trimmed of spaces and double quotes.
table::Column trimmed_rows(const table::Column& raw, const std::vector<std::uint8_t>& keep) {
  table::TextColumnBuilder builder(raw.name(), raw.size());
  for (std::size_t row = 0; row < raw.size(); ++row) {
    if (keep[row] != 0) builder.append(common::trim_spaces_and_quotes(raw.text_at(row)));
  }
  return std::move(builder).finish();
}

}  // namespace

table::Table build_mapped_table(simdjson::dom::array data, simdjson::dom::array columns,
                                const ClearingBalance& clearing) {
  const GridShape shape = check_grid_shape(data);
  const ColumnPlan plan = plan_columns(read_columns_objects(columns), shape.column_count);

  // Only the kept columns and rows are decoded; what the mapping or the row
  // counts remove is never copied out of the document.
  const auto [first_row, end_row] = kept_row_range(shape.row_count, clearing);
  std::vector<table::Column> raw =
      decode_grid_columns(data, plan.positions, plan.names, first_row, end_row);
  const std::size_t rows = end_row - first_row;

  std::vector<std::uint8_t> keep(rows, 1);
  const auto position_of = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto it = std::find(plan.names.begin(), plan.names.end(), name);
    if (it == plan.names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - plan.names.begin());
  };

  const table::Column& codes = raw[*position_of(kAccountCode)];
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string_view code = codes.text_at(row);
    if (code.empty() || code == "null") keep[row] = 0;
  }

  if (const auto searched = position_of(clearing.column_name);
      searched && !clearing.keywords.empty()) {
    const KeywordFilter filter(clearing.keywords);
    if (filter.active()) {
      const table::Column& column = raw[*searched];
      for (std::size_t row = 0; row < rows; ++row) {
        if (keep[row] != 0 && filter.matches(column.text_at(row))) keep[row] = 0;
      }
    }
  }

  table::Table mapped;
  for (auto& column : raw) {
    mapped.add_column(trimmed_rows(column, keep));
    column = table::Column();  // release the raw texts as soon as possible
  }
  convert_amount_column(mapped, kDebitTurnover);
  convert_amount_column(mapped, kCreditTurnover);
  return mapped;
}

}  // namespace tabrivo::cleaning
