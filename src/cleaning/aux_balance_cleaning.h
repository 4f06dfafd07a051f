// The cleaning of an auxiliary balance table (辅助科目余额表): leaf accounts
// only, in code order, with the balance columns of the chosen BalanceStyle.
#pragma once

#include <string_view>

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Takes the mapped table (with the page's 核算项目类型编号 and 核算项目类型名称
// columns). Throws DisplayError naming a needed column the mapping lacks.
// With an account, the parent-account rows removed are counted there.
table::Table clean_aux_balance(table::Table mapped, std::string_view balance_style,
                               common::RowAccount* account = nullptr);

namespace detail {

// For codes sorted descending: 1 for a leaf (no longer code of the table
// begins with it), 0 otherwise.
std::vector<std::uint8_t> mark_leaf_codes(const table::Column& codes_descending);

}  // namespace detail
}  // namespace tabrivo::cleaning
