// The cleaned account balance table read as accounts: each row's balances
// both on the account's own side (as the 校对 formulas of 科目余额表-1 use
// them) and as debit-positive amounts (for sums across accounts), whatever
// the balance style, and the code hierarchy the codes show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checks/check_input.h"

namespace tabrivo::checks {

struct BalanceAccount {
  std::size_t row = 0;  // in the cleaned table
  std::string_view code;
  bool debit_side = true;  // the account's direction is 借
  double opening_own = 0;  // on the account's own side, as column I of the sheet
  double closing_own = 0;  // as column N
  double opening = 0;      // debit positive
  double closing = 0;      // debit positive
  double debit = 0;
  double credit = 0;
  std::optional<std::size_t> parent;  // index of the longest code that begins this one
  bool has_children = false;
};

struct BalanceAccounts {
  std::vector<BalanceAccount> accounts;  // in table order (code order)
  std::unordered_map<std::string_view, std::size_t> by_code;

  const BalanceAccount* find(std::string_view code) const;
};

// Reads the cleaned balance of `style`; views into the table's texts.
BalanceAccounts read_balance_accounts(const table::Table& balance, std::string_view style);

}  // namespace tabrivo::checks
