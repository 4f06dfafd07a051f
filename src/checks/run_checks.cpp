/*
 * Decides which checks run on a conversion and in what order their results are listed. The balance
 * accounts are read once and handed to the checks that need them, and the journal is summed once
 * for the two checks that compare it with the balance.
 */
#include "checks/run_checks.h"

#include "checks/check_families.h"

namespace tabrivo::checks {

std::vector<Check> run_checks(CheckInput& input) {
  std::vector<Check> checks;
  // Without a balance this stays empty, which check_total_rows can take because it looks at the
  // accounts just for the balance's own table.
  const BalanceAccounts balance = input.balance
                                      ? read_balance_accounts(*input.balance->table, input.balance_style)
                                      : BalanceAccounts{};
  checks.push_back(check_empty_tables(input));
  checks.push_back(check_field_values(input));
  // Before the detail matches change what the detail accounts say was written.
  checks.push_back(check_total_rows(input, balance));
  if (input.balance) {
    checks.push_back(check_roll_forward(input, balance));
    checks.push_back(check_hierarchy(input, balance));
    checks.push_back(check_trial_balance(input, balance));
    checks.push_back(check_directions(input));
  }
  // The voucher and period checks need no balance, unlike the two that compare codes and turnover.
  if (!input.journals.empty()) {
    checks.push_back(check_voucher_balance(input));
    checks.push_back(check_period(input));
    if (input.balance) {
      const TurnoverByCode journal = sum_journal_by_code(input);
      checks.push_back(check_journal_codes(journal, balance));
      checks.push_back(check_journal_turnover(input, journal, balance));
    }
  }
  if (input.balance && !input.aux_balances.empty()) checks.push_back(check_aux_totals(input, balance));
  if (!input.aux_details.empty()) checks.push_back(check_detail_matches(input));
  return checks;
}

}  // namespace tabrivo::checks
