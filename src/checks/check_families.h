// The check families, one file each. Every function returns one Check; the
// ones that need the balance take it already read.
#pragma once

#include <string_view>
#include <unordered_map>

#include "checks/balance_accounts.h"
#include "checks/check.h"
#include "checks/check_input.h"

namespace tabrivo::checks {

// row_checks.cpp: a chosen sheet that yields no rows; a removed total row
// that disagrees with the turnover converted.
Check check_empty_tables(const CheckInput& input);
Check check_total_rows(const CheckInput& input, const BalanceAccounts& balance);

// field_checks.cpp: every written value the import accepts in its field
// (field_rules.h), as the writers mark them.
Check check_field_values(const CheckInput& input);

// voucher_checks.cpp: debit = credit per voucher.
Check check_voucher_balance(const CheckInput& input);

// balance_checks.cpp: roll-forward per account, parent = sum of
// sub-accounts, the trial balance.
Check check_roll_forward(const CheckInput& input, const BalanceAccounts& balance);
Check check_hierarchy(const CheckInput& input, const BalanceAccounts& balance);
Check check_trial_balance(const CheckInput& input, const BalanceAccounts& balance);

// journal_checks.cpp: journal codes exist in the balance; leaf turnover
// equals the journal's. Both read the journal's turnover per code, summed once.
struct CodeTurnover {
  double debit = 0;
  double credit = 0;
  std::size_t lines = 0;
  const SourceTable* first_source = nullptr;
  std::size_t first_row = 0;
};
using TurnoverByCode = std::unordered_map<std::string_view, CodeTurnover>;

TurnoverByCode sum_journal_by_code(const CheckInput& input);
Check check_journal_codes(const TurnoverByCode& journal, const BalanceAccounts& balance);
Check check_journal_turnover(const CheckInput& input, const TurnoverByCode& journal,
                             const BalanceAccounts& balance);

// auxiliary_checks.cpp: items add up to their account; detail lines find
// their journal line (those that do not are counted in their row account).
Check check_aux_totals(const CheckInput& input, const BalanceAccounts& balance);
Check check_detail_matches(CheckInput& input);

// direction_checks.cpp: each account's side agrees with the chart of
// accounts its codes and names show.
Check check_directions(const CheckInput& input);

// period_checks.cpp: one year, the page's year, the same in the detail ledger.
Check check_period(const CheckInput& input);

}  // namespace tabrivo::checks
