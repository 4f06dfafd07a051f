// Left join of two tables on text key columns, through a hash index of the
// right table's keys that keeps equal keys in their row order.
#include <fmt/format.h>

#include <numeric>
#include <unordered_map>

#include "table/table.h"
#include "table/table_error.h"

namespace tabrivo::table {
namespace {

const Column& text_key(const Column& key) {
  if (key.type() != ColumnType::Text) {
    throw TableError(fmt::format("列“{}”不是文本列，不能作为连接的键", key.name()));
  }
  return key;
}

const Column& text_key(const Table& table, std::string_view name) { return text_key(table.column(name)); }

}  // namespace

JoinedRows left_join_rows(const Column& left_keys, const Column& right_keys,
                          std::span<const RowIndex> right_rows) {
  text_key(left_keys);
  text_key(right_keys);
  // first[key] is the first listed right row with that key, next[row] the
  // following one; built backwards so each chain runs in list order.
  std::unordered_map<std::string_view, RowIndex> first;
  std::vector<RowIndex> next(right_keys.size(), kNoRow);
  for (std::size_t at = right_rows.size(); at-- > 0;) {
    const RowIndex row = right_rows[at];
    if (right_keys.is_missing(row)) continue;
    auto [it, inserted] = first.try_emplace(right_keys.text_at(row), row);
    if (!inserted) {
      next[row] = it->second;
      it->second = row;
    }
  }

  JoinedRows joined;
  const std::size_t rows = left_keys.size();
  joined.left.reserve(rows);
  joined.right.reserve(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    const auto match = left_keys.is_missing(row) ? first.end() : first.find(left_keys.text_at(row));
    if (match == first.end()) {
      joined.left.push_back(static_cast<RowIndex>(row));
      joined.right.push_back(kNoRow);
      continue;
    }
    for (RowIndex partner = match->second; partner != kNoRow; partner = next[partner]) {
      joined.left.push_back(static_cast<RowIndex>(row));
      joined.right.push_back(partner);
    }
  }
  return joined;
}

Table Table::left_join(const Table& right, std::string_view left_key,
                       std::string_view right_key) const {
  const Column& left_keys = text_key(*this, left_key);
  const Column& right_keys = text_key(right, right_key);
  for (const auto& column : right.columns()) {
    if (column.name() != right_key && has_column(column.name())) {
      throw TableError(fmt::format("连接的两个表格都有名为“{}”的列", column.name()));
    }
  }

  std::vector<RowIndex> right_rows(right.row_count());
  std::iota(right_rows.begin(), right_rows.end(), RowIndex{0});
  const JoinedRows joined = left_join_rows(left_keys, right_keys, right_rows);
  right_rows = {};

  Table out = gather(joined.left);
  for (const auto& column : right.columns()) {
    if (column.name() == right_key) continue;
    out.add_column(column.gather(joined.right));
  }
  return out;
}

}  // namespace tabrivo::table
