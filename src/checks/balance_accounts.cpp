/*
 * Reads the balance table by column position, with the layout chosen by the balance style, and
 * fills each account's amounts in both sign conventions. The rows are then linked into a hierarchy
 * by code prefix and indexed by code. Linking relies on the table being in code order. Parents and
 * the index are stored as positions in the accounts vector, so reordering it afterwards would
 * break both.
 */
#include "checks/balance_accounts.h"

#include "checks/check_support.h"
#include "common/domain_texts.h"

namespace tabrivo::checks {
namespace {

constexpr std::string_view kDebit = "借";
constexpr std::string_view kCredit = "贷";

// A balance given with its own direction text: positive when it is 借.
double debit_positive(std::string_view direction, double amount) {
  if (direction == kDebit) return amount;
  if (direction == kCredit) return -amount;
  return 0;  // 平
}

// The codes of a sorted table, each given the longest earlier code that
// begins it: in code order a parent comes before its sub-accounts, and the
// chain of open ancestors is a stack.
void link_parents(std::vector<BalanceAccount>& accounts) {
  // For 1002, 100201, 10020101, 100202: the third code finds 100201 on top of the stack and takes
  // it as parent. The fourth pops 10020101 and 100201, which do not begin it, and stops at 1002.
  // The length test keeps a repeated code from becoming its own twin's parent.
  std::vector<std::size_t> open;
  for (std::size_t k = 0; k < accounts.size(); ++k) {
    const std::string_view code = accounts[k].code;
    while (!open.empty()) {
      const std::string_view candidate = accounts[open.back()].code;
      if (code.size() > candidate.size() && code.starts_with(candidate)) break;
      open.pop_back();
    }
    if (!open.empty()) {
      accounts[k].parent = open.back();
      accounts[open.back()].has_children = true;
    }
    open.push_back(k);
  }
}

}  // namespace

// The pointer leads into the accounts vector and is valid only while that vector is unchanged.
const BalanceAccount* BalanceAccounts::find(std::string_view code) const {
  const auto it = by_code.find(code);
  return it == by_code.end() ? nullptr : &accounts[it->second];
}

BalanceAccounts read_balance_accounts(const table::Table& balance, std::string_view style) {
  BalanceAccounts result;
  if (balance.column_count() < 3) return result;
  const auto& columns = balance.columns();
  // An absent column, a missing cell or a column of another type reads as empty text here, and as
  // 0 in the amount reader below, so a poor table yields blank values and not an error.
  const auto text = [&](std::size_t k, std::size_t row) -> std::string_view {
    if (k >= columns.size() || columns[k].is_missing(row) || columns[k].type() != table::ColumnType::Text) {
      return {};
    }
    return columns[k].text_at(row);
  };
  const auto amount = [&](std::size_t k, std::size_t row) -> double {
    if (k >= columns.size() || columns[k].is_missing(row) ||
        columns[k].type() != table::ColumnType::Float64) {
      return 0;
    }
    return columns[k].float_at(row);
  };
  const bool is_signed = style == domain::kStyleSigned;
  const bool is_direction = style == domain::kStyleDirectionColumn;

  result.accounts.reserve(balance.row_count());
  for (std::size_t row = 0; row < balance.row_count(); ++row) {
    BalanceAccount account;
    account.row = row;
    account.code = text(0, row);
    const std::string_view direction = text(2, row);
    account.debit_side = direction == kDebit;
    const double sign = account.debit_side ? 1 : -1;
    // The positions and the own-side rules of balance_writer's columns I and N.
    if (is_signed) {
      // Signed amounts are already on the account's own side: 500 on a credit account stays 500 in
      // opening_own and becomes -500 in opening.
      account.opening_own = amount(3, row);
      account.debit = amount(4, row);
      account.credit = amount(5, row);
      account.closing_own = amount(6, row);
      account.opening = sign * account.opening_own;
      account.closing = sign * account.closing_own;
    } else if (is_direction) {
      // The balance carries its own direction, which may differ from the account's. A credit
      // account opening with 借 200 gets opening 200 and opening_own -200.
      account.opening = debit_positive(text(3, row), amount(4, row));
      account.debit = amount(5, row);
      account.credit = amount(6, row);
      account.closing = debit_positive(text(7, row), amount(8, row));
      account.opening_own = text(3, row) == direction ? amount(4, row) : -amount(4, row);
      account.closing_own = text(7, row) == direction ? amount(8, row) : -amount(8, row);
    } else {
      // A credit account with 0 debit and 500 credit gets opening -500, which the factor -1 turns
      // into opening_own 500.
      account.opening = amount(3, row) - amount(4, row);
      account.debit = amount(5, row);
      account.credit = amount(6, row);
      account.closing = amount(7, row) - amount(8, row);
      const double own = direction == kCredit ? -1 : 1;
      account.opening_own = own * account.opening;
      account.closing_own = own * account.closing;
    }
    result.accounts.push_back(account);
  }
  link_parents(result.accounts);
  for (std::size_t k = 0; k < result.accounts.size(); ++k) {
    // When a code occurs twice, the first row keeps the index entry and find returns that one.
    result.by_code.try_emplace(result.accounts[k].code, k);
  }
  return result;
}

}  // namespace tabrivo::checks
