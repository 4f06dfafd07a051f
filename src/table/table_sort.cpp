// Stable multi-key sort of a Table by text columns.
//
// Comparing strings in every step of a sort is slow on half a million rows,
// so each key column is first replaced by dense ranks (distinct texts sorted
// once, by code point); the rows are then ordered by their rank tuples, with
// the row number as the last key, which makes any sort stable.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_map>

#include "table/table.h"
#include "table/table_error.h"

namespace tabrivo::table {
namespace {

struct RankedKey {
  std::vector<std::uint32_t> ranks;  // one per row
  std::uint32_t rank_count = 0;      // ranks are < rank_count
};

// Ranks in ascending order: missing is 0, texts 1..d by code point.
RankedKey rank_text_column(const Column& column, SortOrder order) {
  const std::size_t rows = column.size();
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> row_ids(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    if (column.is_missing(row)) {
      row_ids[row] = UINT32_MAX;
      continue;
    }
    const auto text = column.text_at(row);
    const auto [it, inserted] = ids.try_emplace(text, static_cast<std::uint32_t>(distinct.size()));
    if (inserted) distinct.push_back(text);
    row_ids[row] = it->second;
  }

  // std::string_view compares with char_traits<char>, i.e. memcmp, which
  // orders UTF-8 by code point.
  std::vector<std::uint32_t> by_text(distinct.size());
  std::iota(by_text.begin(), by_text.end(), 0U);
  std::sort(by_text.begin(), by_text.end(),
            [&](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
  std::vector<std::uint32_t> rank_of_id(distinct.size());
  for (std::uint32_t rank = 0; rank < by_text.size(); ++rank) rank_of_id[by_text[rank]] = rank + 1;

  RankedKey key;
  key.rank_count = static_cast<std::uint32_t>(distinct.size()) + 1;
  key.ranks.resize(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t ascending = row_ids[row] == UINT32_MAX ? 0 : rank_of_id[row_ids[row]];
    key.ranks[row] = order == SortOrder::Ascending ? ascending : key.rank_count - 1 - ascending;
  }
  return key;
}

// Positions of `rows` ordered by their rank tuples, ties by position.
std::vector<std::uint32_t> order_positions(const std::vector<RankedKey>& keys,
                                           std::span<const RowIndex> rows) {
  const std::size_t count = rows.size();
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), std::uint32_t{0});

  // When the rank tuple fits in 64 bits, sort one packed integer per row.
  unsigned total_bits = 0;
  for (const auto& key : keys) total_bits += std::bit_width(key.rank_count);
  if (total_bits <= 64) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> packed(count);
    for (std::size_t at = 0; at < count; ++at) {
      const RowIndex row = rows[at];
      std::uint64_t value = 0;
      for (const auto& key : keys) {
        const auto bits = std::bit_width(key.rank_count);
        value = bits == 64 ? key.ranks[row] : (value << bits) | key.ranks[row];
      }
      packed[at] = {value, static_cast<std::uint32_t>(at)};
    }
    std::sort(packed.begin(), packed.end());
    for (std::size_t at = 0; at < count; ++at) order[at] = packed[at].second;
    return order;
  }

  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (const auto& key : keys) {
      const std::uint32_t left = key.ranks[rows[a]];
      const std::uint32_t right = key.ranks[rows[b]];
      if (left != right) return left < right;
    }
    return false;
  });
  return order;
}

}  // namespace

Table Table::sorted(std::span<const SortKey> keys) const {
  if (keys.empty()) return *this;
  std::vector<RowIndex> rows(row_count_);
  std::iota(rows.begin(), rows.end(), RowIndex{0});
  // Positions of the identity are row numbers.
  const std::vector<std::uint32_t> order = sorted_positions(keys, rows);
  return gather(order);
}

std::vector<std::uint32_t> Table::sorted_positions(std::span<const SortKey> keys,
                                                   std::span<const RowIndex> rows) const {
  std::vector<RankedKey> ranked;
  ranked.reserve(keys.size());
  for (const auto& key : keys) {
    const Column& key_column = column(key.column);
    if (key_column.type() != ColumnType::Text) {
      throw TableError(fmt::format("列“{}”不是文本列，不能按它排序", key.column));
    }
    ranked.push_back(rank_text_column(key_column, key.order));
  }
  if (ranked.empty()) {
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    return order;
  }
  return order_positions(ranked, rows);
}

}  // namespace tabrivo::table
