#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {
TurnoverByCode sum_journal_by_code(const CheckInput& input) {
  TurnoverByCode by_code;
  for (const auto& source : input.journals) {
    const ColumnReader codes(*source.table, "科目编号");
    const ColumnReader debits(*source.table, "借方发生额");
    const ColumnReader credits(*source.table, "贷方发生额");
    for (std::size_t row = 0; row < source.table->row_count(); ++row) {
      CodeTurnover& turnover = by_code[codes.text(row)];
      if (turnover.lines++ == 0) {
        turnover.first_source = &source;
        turnover.first_row = row;
      }
      turnover.debit += debits.amount(row);
      turnover.credit += credits.amount(row);
    }
  }
  return by_code;
}

Check check_journal_codes(const TurnoverByCode& by_code, const BalanceAccounts& balance) {
  Check check{"journal_codes", Status::Pass, std::string(texts::kJournalCodesTitle), {}, {}, 0};
  // In the journal's order of first use, so the examples read like the sheet.
  std::vector<std::pair<std::string_view, const CodeTurnover*>> missing;
  for (const auto& [code, turnover] : by_code) {
    if (balance.find(code) == nullptr) missing.emplace_back(code, &turnover);
  }
  std::sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) {
    return std::less<>()(std::pair(a.second->first_source, a.second->first_row),
                         std::pair(b.second->first_source, b.second->first_row));
  });
  for (const auto& [code, turnover] : missing) {
    check.add_case(example_at(*turnover->first_source, turnover->first_row, code,
                              fmt::format(fmt::runtime(texts::kJournalCodesExample), turnover->lines,
                                          amount_text(turnover->debit), amount_text(turnover->credit))));
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kJournalCodesFail), check.cases);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kJournalCodesPass), by_code.size());
  }
  return check;
}

Check check_journal_turnover(const CheckInput& input, const TurnoverByCode& by_code,
                             const BalanceAccounts& balance) {
  Check check{"journal_turnover", Status::Pass, std::string(texts::kTurnoverTitle), {}, {}, 0};
  std::size_t leaves = 0;
  for (const auto& account : balance.accounts) {
    if (account.has_children) continue;
    ++leaves;
    CodeTurnover journal;
    if (const auto it = by_code.find(account.code); it != by_code.end()) journal = it->second;
    if (same_amount(journal.debit, account.debit) && same_amount(journal.credit, account.credit)) continue;
    check.add_case(example_at(*input.balance, account.row, account.code,
                              fmt::format(fmt::runtime(texts::kTurnoverExample),
                                          amount_text(account.debit), amount_text(account.credit),
                                          amount_text(journal.debit), amount_text(journal.credit))));
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kTurnoverFail), check.cases);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kTurnoverPass), leaves);
  }
  return check;
}

}  // namespace tabrivo::checks
