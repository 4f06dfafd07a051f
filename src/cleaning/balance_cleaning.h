// The cleaning of an account balance table (科目余额表): well-shaped codes
// only, each once, in code order, contra accounts with their fixed
// directions, and the balance columns of the chosen BalanceStyle.
#pragma once

#include <span>
#include <string_view>
#include <vector>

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

// The direction the cleaning gives contra accounts by their names (累计折旧,
// 坏账准备 … credit; 进项税额, 库存股 … debit), whatever the direction column
// says: `codes` in the cleaning's code order with their `names`; for each a
// code of a matching name begins, the direction; empty where no name decides.
// The pages' direction preview shows it too.
std::vector<std::string_view> contra_directions(std::span<const std::string_view> codes,
                                                std::span<const std::string_view> names);

namespace detail {

// True when the code begins and ends with a numeric character (Nd, Nl, No).
bool has_code_shape(std::string_view code) noexcept;

}  // namespace detail
}  // namespace tabrivo::cleaning
