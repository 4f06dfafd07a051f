// The cleaning of an account balance table (科目余额表): well-shaped codes
// only, each once, in code order, contra accounts with their fixed
// directions, and the balance columns of the chosen BalanceStyle.
#pragma once

#include <string_view>

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Takes the mapped table (build_mapped_table). The style is compared with
// 余额分借贷两列 and 余额以借贷列反应方向; any other text selects the third
// style. Throws DisplayError naming a needed column the mapping lacks. With
// an account (and a mapped table that carries the sheet rows), the rows
// removed as not a code or as a repeated code are counted there.
table::Table clean_balance(table::Table mapped, std::string_view balance_style,
                           common::RowAccount* account = nullptr);

namespace detail {

// True when the code begins and ends with a numeric character (Nd, Nl, No).
bool has_code_shape(std::string_view code) noexcept;

}  // namespace detail
}  // namespace tabrivo::cleaning
