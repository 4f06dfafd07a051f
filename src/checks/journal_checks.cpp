/*
 * Holds the journal against the account balance table in two ways: whether the codes it uses exist
 * there, and whether its turnover per code equals the balance's. sum_journal_by_code has to run
 * first, because both checks read the map it builds instead of walking the journals again. Its
 * entries point into input.journals, so the input must outlive the map. When codes are missing,
 * the finding also gets a guess at the cause, drawn from how those codes relate to the ones in the
 * balance.
 */
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {
namespace {

// A code without its separators: "1002.01", "1002-01" and "1002 01" all read
// "100201".
std::string without_separators(std::string_view code) {
  std::string bare;
  for (const char c : code) {
    if (c != '.' && c != '-' && c != '_' && c != '/' && c != ' ' && c != '\\') bare += c;
  }
  return bare;
}

// The likely cause of the codes the balance lacks, when one explains at
// least half of them: the balance holds only first-level accounts, or the
// codes differ only by separators. Empty when none does.
std::string likely_cause(const std::vector<std::pair<std::string_view, const CodeTurnover*>>& missing,
                         const BalanceAccounts& balance) {
  if (balance.accounts.empty()) return std::string(texts::kJournalCodesBalanceEmpty);
  // At least half, in whole numbers: with 3 codes missing, 2 explained are enough (4 >= 3) and 1
  // is not (2 < 3). The count > 0 test keeps a cause that explains nothing from being named.
  const auto explains = [&missing](std::size_t count) { return count > 0 && count * 2 >= missing.size(); };

  const bool first_level_only = std::none_of(balance.accounts.begin(), balance.accounts.end(),
                                             [](const BalanceAccount& account) { return account.has_children; });
  if (first_level_only) {
    std::size_t under = 0;
    std::pair<std::string_view, std::string_view> shown;
    for (const auto& entry : missing) {
      const std::string_view code = entry.first;
      // The longest shorter code first; an empty code has none.
      for (std::size_t length = code.size(); length-- > 1;) {
        // The body sees lengths from size - 1 down to 1, so "100201" is tried as "10020", "1002",
        // "100" and so on, and the break counts each code once, at its nearest ancestor.
        if (balance.find(code.substr(0, length)) == nullptr) continue;
        if (under++ == 0) shown = {code, code.substr(0, length)};
        break;
      }
    }
    if (explains(under)) {
      return fmt::format(fmt::runtime(texts::kJournalCodesFirstLevelOnly), shown.first, shown.second);
    }
  }

  std::unordered_map<std::string, std::string_view> bare_codes;
  // Two accounts that read the same without separators share one entry; emplace keeps the first,
  // which is the one quoted in the finding.
  for (const auto& account : balance.accounts) bare_codes.emplace(without_separators(account.code), account.code);
  std::size_t separated = 0;
  std::pair<std::string_view, std::string_view> shown;
  for (const auto& entry : missing) {
    const std::string_view code = entry.first;
    // A code in this list has no exact match in the balance, so a hit here means the two spellings
    // differ in their separators.
    const auto found = bare_codes.find(without_separators(code));
    if (found == bare_codes.end()) continue;
    if (separated++ == 0) shown = {code, found->second};
  }
  if (explains(separated)) return fmt::format(fmt::runtime(texts::kJournalCodesSeparators), shown.first, shown.second);
  return {};
}

}  // namespace

TurnoverByCode sum_journal_by_code(const CheckInput& input) {
  TurnoverByCode by_code;
  for (const auto& source : input.journals) {
    const ColumnReader codes(*source.table, "科目编号");
    const ColumnReader debits(*source.table, "借方发生额");
    const ColumnReader credits(*source.table, "贷方发生额");
    for (std::size_t row = 0; row < source.table->row_count(); ++row) {
      CodeTurnover& turnover = by_code[codes.text(row)];
      // The count before this line is 0 just once per code, which fixes the place an example
      // points to at the first use across the journals, in input order.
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
    // The source pointers are addresses within one vector, so comparing them gives the order of
    // the journals; the row decides within a journal.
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
    // The missing list is not empty here, since each case came from one of its entries;
    // likely_cause adds nothing when no cause fits.
    check.finding = fmt::format(fmt::runtime(texts::kJournalCodesFail), check.cases) + likely_cause(missing, balance);
  } else if (by_code.empty()) {
    check.not_checked(texts::kJournalCodesNone);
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
    // A parent's turnover repeats that of its sub-accounts, so the comparison is made at the
    // lowest level.
    if (account.has_children) continue;
    ++leaves;
    CodeTurnover journal;
    // An account without journal lines keeps the default turnover and is still compared, so a
    // balance that shows movement there becomes a case.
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
  } else if (leaves == 0) {
    check.not_checked(texts::kTurnoverNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kTurnoverPass), leaves);
  }
  return check;
}

}  // namespace tabrivo::checks
