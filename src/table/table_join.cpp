// Left join of two tables on text key columns, through a hash index of the
// right table's keys that keeps equal keys in their row order.
#include <fmt/format.h>

#include <unordered_map>

#include "table/table.h"
#include "table/table_error.h"

namespace tabrivo::table {
namespace {

const Column& text_key(const Table& table, std::string_view name) {
  const Column& key = table.column(name);
  if (key.type() != ColumnType::Text) {
    throw TableError(fmt::format("列“{}”不是文本列，不能作为连接的键", name));
  }
  return key;
}

}  // namespace

Table Table::left_join(const Table& right, std::string_view left_key,
                       std::string_view right_key) const {
  const Column& left_keys = text_key(*this, left_key);
  const Column& right_keys = text_key(right, right_key);
  for (const auto& column : right.columns()) {
    if (column.name() != right_key && has_column(column.name())) {
      throw TableError(fmt::format("连接的两个表格都有名为“{}”的列", column.name()));
    }
  }

  // first[key] is the first right row with that key, next[row] the following
  // one; built backwards so each chain runs in row order.
  std::unordered_map<std::string_view, RowIndex> first;
  std::vector<RowIndex> next(right.row_count(), kNoRow);
  for (std::size_t row = right.row_count(); row-- > 0;) {
    if (right_keys.is_missing(row)) continue;
    auto [it, inserted] = first.try_emplace(right_keys.text_at(row), static_cast<RowIndex>(row));
    if (!inserted) {
      next[row] = it->second;
      it->second = static_cast<RowIndex>(row);
    }
  }

  std::vector<RowIndex> left_rows;
  std::vector<RowIndex> right_rows;
  left_rows.reserve(row_count_);
  right_rows.reserve(row_count_);
  for (std::size_t row = 0; row < row_count_; ++row) {
    const auto match = left_keys.is_missing(row) ? first.end() : first.find(left_keys.text_at(row));
    if (match == first.end()) {
      left_rows.push_back(static_cast<RowIndex>(row));
      right_rows.push_back(kNoRow);
      continue;
    }
    for (RowIndex partner = match->second; partner != kNoRow; partner = next[partner]) {
      left_rows.push_back(static_cast<RowIndex>(row));
      right_rows.push_back(partner);
    }
  }

  Table out = gather(left_rows);
  for (const auto& column : right.columns()) {
    if (column.name() == right_key) continue;
    out.add_column(column.gather(right_rows));
  }
  return out;
}

}  // namespace tabrivo::table
