/*
 * Checks the converted rows of each table against the sheet they came from: that a table is not
 * empty, and that the sheet's own total row agrees with what was converted. Both checks walk the
 * sources through for_each_source, collect a case for each mismatch and settle the status
 * afterwards.
 */
#include <fmt/format.h>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"
#include "common/domain_texts.h"

namespace tabrivo::checks {
namespace {

// Visits the balance first, then journals, auxiliary balances and auxiliary details, so cases are
// added in that order. The list holds pointers, which spares copying the vectors.
template <typename Visit>
void for_each_source(const CheckInput& input, Visit visit) {
  if (input.balance) visit(*input.balance);
  for (const auto* list : {&input.journals, &input.aux_balances, &input.aux_details}) {
    for (const auto& source : *list) visit(source);
  }
}

// What the sheet's own total row should equal: the turnover of the rows
// kept, and in the account balance table only of the accounts without a
// parent, since a sub-account's turnover is already in its parent's.
common::TurnoverTotals converted_totals(const CheckInput& input, const SourceTable& source,
                                        const BalanceAccounts& balance) {
  // The balance is recognised by the address of its table, not by its content.
  if (input.balance && source.table == input.balance->table) {
    common::TurnoverTotals totals;
    for (const auto& account : balance.accounts) {
      // If 1002 shows 500 and its sub-account 100201 the same 500, the sum is 500; counting both
      // would give 1000.
      if (account.parent) continue;
      totals.debit += account.debit;
      totals.credit += account.credit;
    }
    return totals;
  }
  // The account must not be null here; check_total_rows returns before the call when it is.
  return source.account->written;
}

}  // namespace

Check check_empty_tables(const CheckInput& input) {
  Check check{"empty_tables", Status::Pass, std::string(texts::kEmptyTablesTitle), {}, {}, 0};
  for_each_source(input, [&](const SourceTable& source) {
    if (source.table->row_count() > 0) return;
    // Says how many rows the sheet had, which tells a blank sheet from one whose rows were all
    // dropped.
    const std::size_t rows = source.account != nullptr ? source.account->rows_in_sheet : 0;
    check.add_case({source.file, source.sheet, 0, {},
                    fmt::format(fmt::runtime(texts::kEmptyTableExample), rows)});
  });
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kEmptyTablesFail), check.cases);
  } else {
    check.finding = texts::kEmptyTablesPass;
  }
  return check;
}

Check check_total_rows(const CheckInput& input, const BalanceAccounts& balance) {
  Check check{"total_rows", Status::Pass, std::string(texts::kTotalRowsTitle), {}, {}, 0};
  std::size_t compared = 0;
  for_each_source(input, [&](const SourceTable& source) {
    // Sheets without a total row of their own are not counted, so a run that has none ends as not
    // checked instead of passed.
    if (source.account == nullptr || !source.account->total_row) return;
    ++compared;
    const common::TurnoverTotals& total = *source.account->total_row;
    const common::TurnoverTotals converted = converted_totals(input, source, balance);
    if (same_amount(total.debit, converted.debit) && same_amount(total.credit, converted.credit)) return;
    check.add_case({source.file, source.sheet, source.account->total_row_number, {},
                    fmt::format(fmt::runtime(texts::kTotalRowsExample), amount_text(total.debit),
                                amount_text(total.credit), amount_text(converted.debit),
                                amount_text(converted.credit))});
  });
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kTotalRowsFail), check.cases);
  } else if (compared == 0) {
    check.not_checked(texts::kTotalRowsNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kTotalRowsPass), compared);
  }
  return check;
}

}  // namespace tabrivo::checks
