/*
 * Tests whether the account balance table agrees with itself, in three independent passes over the
 * accounts already read. The roll-forward works inside one row and uses the own-side amounts. The
 * hierarchy check and the trial balance add across accounts, so they need the debit-positive
 * amounts, where opposite sides cancel. Both also depend on the parent links, to add each account
 * at the right level.
 */
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {
namespace {

// With debit-positive balances, a sub-account at 借 300 and another at 贷 100 add up to 200, the net
// figure a parent on the debit side should show.
struct Sums {
  double opening = 0;
  double debit = 0;
  double credit = 0;
  double closing = 0;

  void add(const BalanceAccount& account) {
    opening += account.opening;
    debit += account.debit;
    credit += account.credit;
    closing += account.closing;
  }
};

}  // namespace

Check check_roll_forward(const CheckInput& input, const BalanceAccounts& balance) {
  Check check{"balance_roll_forward", Status::Pass, std::string(texts::kRollForwardTitle), {}, {}, 0};
  for (const auto& account : balance.accounts) {
    // The 校对 formula of 科目余额表-1, column O, on the account's own side.
    const double difference = account.debit_side
                                  ? account.opening_own + account.debit - account.credit - account.closing_own
                                  : account.opening_own - account.debit + account.credit - account.closing_own;
    // For a credit account opening at 1000 with debit 300, credit 500 and closing 1200, the
    // difference is 1000 - 300 + 500 - 1200 = 0. Rounding leftovers below the tolerance are not
    // reported.
    if (std::abs(difference) < kTolerance) continue;
    check.add_case(example_at(*input.balance, account.row, account.code,
                              fmt::format(fmt::runtime(texts::kRollForwardExample),
                                          amount_text(account.opening_own), amount_text(account.debit),
                                          amount_text(account.credit), amount_text(account.closing_own),
                                          amount_text(difference))));
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kRollForwardFail), check.cases);
  } else if (balance.accounts.empty()) {
    check.not_checked(texts::kBalanceNoAccounts);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kRollForwardPass), balance.accounts.size());
  }
  return check;
}

Check check_hierarchy(const CheckInput& input, const BalanceAccounts& balance) {
  Check check{"balance_hierarchy", Status::Pass, std::string(texts::kHierarchyTitle), {}, {}, 0};
  // One slot per account, at the same index. An account adds only to its direct parent, so deeper
  // levels are not counted twice: with 1002 over 100201 (200) and 100202 (100), and 10020101 (200)
  // under 100201, the slot of 1002 holds 300, not 500.
  std::vector<Sums> children(balance.accounts.size());
  for (const auto& account : balance.accounts) {
    if (account.parent) children[*account.parent].add(account);
  }
  std::size_t parents = 0;
  for (std::size_t k = 0; k < balance.accounts.size(); ++k) {
    const BalanceAccount& account = balance.accounts[k];
    // An account without sub-accounts has an all-zero slot, and comparing it would report every
    // such account that has a balance.
    if (!account.has_children) continue;
    ++parents;
    const Sums& sums = children[k];
    const std::array<std::tuple<std::string_view, double, double>, 4> parts = {{
        {texts::kOpening, account.opening, sums.opening},
        {texts::kDebitTurnover, account.debit, sums.debit},
        {texts::kCreditTurnover, account.credit, sums.credit},
        {texts::kClosing, account.closing, sums.closing},
    }};
    std::string differences;
    for (const auto& [name, own, summed] : parts) {
      if (same_amount(own, summed)) continue;
      if (!differences.empty()) differences += texts::kListJoin;
      differences += fmt::format(fmt::runtime(texts::kHierarchyExample), name, amount_text(own),
                                 amount_text(summed));
    }
    if (!differences.empty()) check.add_case(example_at(*input.balance, account.row, account.code, differences));
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kHierarchyFail), check.cases);
  } else if (parents == 0) {
    check.not_checked(texts::kHierarchyNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kHierarchyPass), parents);
  }
  return check;
}

Check check_trial_balance(const CheckInput& input, const BalanceAccounts& balance) {
  Check check{"trial_balance", Status::Pass, std::string(texts::kTrialTitle), {}, {}, 0};
  double opening_debit = 0, opening_credit = 0, debit = 0, credit = 0, closing_debit = 0,
         closing_credit = 0;
  for (const auto& account : balance.accounts) {
    // Only top-level accounts count, since a parent's amounts already include its sub-accounts.
    // The sign of a balance picks the column: openings of 500 and -500 put 500 on each side.
    // Turnovers have their own debit and credit amounts and need no such split.
    if (account.parent) continue;
    (account.opening >= 0 ? opening_debit : opening_credit) += std::abs(account.opening);
    debit += account.debit;
    credit += account.credit;
    (account.closing >= 0 ? closing_debit : closing_credit) += std::abs(account.closing);
  }
  const std::array<std::tuple<std::string_view, double, double>, 3> parts = {{
      {texts::kOpening, opening_debit, opening_credit},
      {"本期发生额", debit, credit},
      {texts::kClosing, closing_debit, closing_credit},
  }};
  for (const auto& [name, left, right] : parts) {
    if (same_amount(left, right)) continue;
    // Row 0 and an empty code mark a finding about a total. There are three pairs, so this check
    // has at most three cases.
    check.add_case({input.balance->file, input.balance->sheet, 0, {},
                    fmt::format(fmt::runtime(texts::kTrialExample), name, amount_text(left),
                                amount_text(right))});
  }
  check.status = check.cases > 0 ? Status::Fail : Status::Pass;
  check.finding = check.cases > 0 ? texts::kTrialFail : texts::kTrialPass;
  // This must come last: without accounts all sums are zero and equal, so the lines above have set
  // a pass that has to be replaced.
  if (balance.accounts.empty()) check.not_checked(texts::kBalanceNoAccounts);
  return check;
}

}  // namespace tabrivo::checks
