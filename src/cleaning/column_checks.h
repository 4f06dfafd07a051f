// Checks and reshaping steps shared by the four cleanings.
//
// A cleaned journal can hold half a million rows; the row steps here rebuild
// the table one column at a time, releasing each source column as soon as
// its replacement exists, so a step never holds two full copies.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tabrivo::cleaning {

// Throws DisplayError "<sheet type>缺少“<column>”列…" for the first name the
// table lacks.
void require_columns(const table::Table& table, std::initializer_list<std::string_view> names,
                     std::string_view sheet_type);
void require_columns(const table::Table& table, const std::vector<std::string>& names,
                     std::string_view sheet_type);

// Checks the columns a balance-style cleaning keeps. Under the style
// "余额以借贷列反应方向" a missing 期末方向 can be derived from 期初方向, which is
// then required instead. Returns whether 期末方向 must be derived.
bool require_balance_columns(const table::Table& table, const std::vector<std::string>& kept,
                             std::string_view balance_style, std::string_view sheet_type);

std::vector<std::string> to_names(std::initializer_list<std::string_view> names);

// The named (distinct) columns in the given order; the others are released.
table::Table select_columns(table::Table table, std::span<const std::string> names);

// The rows whose mask byte is set, in order.
table::Table keep_rows(table::Table table, const std::vector<std::uint8_t>& keep);

// The rows ordered by text columns, stably (Table::sorted's order).
table::Table sort_rows(table::Table table, std::span<const table::SortKey> keys);

}  // namespace tabrivo::cleaning
