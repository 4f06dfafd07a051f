/*
 * Compares the auxiliary tables with the books they break down. One check sums the item balances
 * per account code, brings them to debit-positive amounts and sets them against the account's own
 * row. The other collects the comparison keys of all journals and looks up each detail line among
 * them. The first leaves its input unchanged, while the second also corrects the row accounts of
 * the detail sheets, so its order relative to other readers of those accounts matters.
 */
#include <fmt/format.h>

#include <array>
#include <map>
#include <tuple>
#include <unordered_set>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"
#include "cleaning/row_accounting.h"
#include "common/domain_texts.h"

namespace tabrivo::checks {
namespace {

struct ItemSums {
  double opening = 0;
  double debit = 0;
  double credit = 0;
  double closing = 0;
  const SourceTable* source = nullptr;
  std::size_t first_row = 0;
};

// Any text other than the two directions gives 0, so an amount beside an empty or unknown
// direction adds nothing to the sum.
double by_direction_text(std::string_view direction, double amount) {
  if (direction == "借") return amount;
  if (direction == "贷") return -amount;
  return 0;
}

// The items' balances per account code, debit positive. Signed amounts are
// on the account's own side, which only the account balance table tells.
std::map<std::string_view, ItemSums> sum_items(const CheckInput& input, const BalanceAccounts& balance) {
  // The keys are views into the item tables' texts, so the result must not outlive them. The map
  // is ordered, so cases are later reported in code order and the examples kept are the same from
  // run to run.
  std::map<std::string_view, ItemSums> by_code;
  const std::string_view style = input.balance_style;
  for (const auto& source : input.aux_balances) {
    const table::Table& items = *source.table;
    const ColumnReader codes(items, "科目编号");
    const ColumnReader debits(items, "借方发生额");
    const ColumnReader credits(items, "贷方发生额");
    const ColumnReader opening_debit(items, "期初借方"), opening_credit(items, "期初贷方");
    const ColumnReader closing_debit(items, "期末借方"), closing_credit(items, "期末贷方");
    const ColumnReader opening_side(items, "期初方向"), closing_side(items, "期末方向");
    const ColumnReader opening(items, "期初数"), closing(items, "期末数");
    for (std::size_t row = 0; row < items.row_count(); ++row) {
      const std::string_view code = codes.text(row);
      // One code can span many rows and several source tables, and they all add to one entry. Only
      // the first row seen is remembered, as the place a finding points to.
      auto [it, inserted] = by_code.try_emplace(code);
      ItemSums& sums = it->second;
      if (inserted) {
        sums.source = &source;
        sums.first_row = row;
      }
      sums.debit += debits.amount(row);
      sums.credit += credits.amount(row);
      // With two columns the side follows from the subtraction: an item with 0 in 期初借方 and 500 in
      // 期初贷方 adds -500 to the opening.
      if (style == domain::kStyleTwoColumns) {
        sums.opening += opening_debit.amount(row) - opening_credit.amount(row);
        sums.closing += closing_debit.amount(row) - closing_credit.amount(row);
      } else if (style == domain::kStyleDirectionColumn) {
        sums.opening += by_direction_text(opening_side.text(row), opening.amount(row));
        sums.closing += by_direction_text(closing_side.text(row), closing.amount(row));
      } else {
        // A signed 500 on a credit account becomes -500. A code absent from the balance gets sign
        // 1, which has no effect on the result, since check_aux_totals reports such a code as
        // missing without comparing its sums.
        const BalanceAccount* account = balance.find(code);
        const double sign = account == nullptr || account->debit_side ? 1 : -1;
        sums.opening += sign * opening.amount(row);
        sums.closing += sign * closing.amount(row);
      }
    }
  }
  return by_code;
}

}  // namespace

Check check_aux_totals(const CheckInput& input, const BalanceAccounts& balance) {
  Check check{"aux_balance_totals", Status::Pass, std::string(texts::kAuxTotalsTitle), {}, {}, 0};
  const auto by_code = sum_items(input, balance);
  for (const auto& [code, sums] : by_code) {
    const BalanceAccount* account = balance.find(code);
    if (account == nullptr) {
      check.add_case(example_at(*sums.source, sums.first_row, code, std::string(texts::kAuxTotalsMissing)));
      continue;
    }
    // Opening and closing are debit positive on both sides here, so they compare directly whatever
    // the style. With two items opening at 300 and 200 and an account opening at 450, the pair is
    // 500 against 450 and is reported.
    const std::array<std::tuple<std::string_view, double, double>, 4> parts = {{
        {texts::kOpening, sums.opening, account->opening},
        {texts::kDebitTurnover, sums.debit, account->debit},
        {texts::kCreditTurnover, sums.credit, account->credit},
        {texts::kClosing, sums.closing, account->closing},
    }};
    // All differing amounts of one account are joined into one text, so an account counts as one
    // case even when all four parts differ.
    std::string differences;
    for (const auto& [name, items, own] : parts) {
      if (same_amount(items, own)) continue;
      if (!differences.empty()) differences += texts::kListJoin;
      differences += fmt::format(fmt::runtime(texts::kAuxTotalsExample), name, amount_text(items),
                                 amount_text(own));
    }
    if (!differences.empty()) check.add_case(example_at(*sums.source, sums.first_row, code, differences));
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kAuxTotalsFail), check.cases);
  } else if (by_code.empty()) {
    check.not_checked(texts::kAuxTotalsNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kAuxTotalsPass), by_code.size());
  }
  return check;
}

Check check_detail_matches(CheckInput& input) {
  Check check{"aux_detail_matches", Status::Pass, std::string(texts::kDetailTitle), {}, {}, 0};
  // The same pairing as the generation run: a detail line keeps its place
  // only when a journal line has its comparison key.
  std::unordered_set<std::string_view> journal_keys;
  for (const auto& source : input.journals) {
    const ColumnReader keys(*source.table, "比较");
    journal_keys.reserve(journal_keys.size() + source.table->row_count());
    for (std::size_t row = 0; row < source.table->row_count(); ++row) journal_keys.insert(keys.text(row));
  }
  std::size_t lines = 0;
  for (auto& source : input.aux_details) {
    const table::Table& detail = *source.table;
    const ColumnReader keys(detail, "比较");
    const ColumnReader codes(detail, "科目编号");
    const ColumnReader months(detail, "会计月");
    const ColumnReader numbers(detail, "凭证编号");
    const ColumnReader debits(detail, "借方发生额");
    const ColumnReader credits(detail, "贷方发生额");
    // Found unmatched here, so counted here: the row account of the sheet
    // says where the lines went.
    common::RowAccount* account = source.account;
    for (std::size_t row = 0; row < detail.row_count(); ++row) {
      ++lines;
      if (journal_keys.contains(keys.text(row))) continue;
      const double debit = debits.amount(row);
      const double credit = credits.amount(row);
      check.add_case(example_at(source, row, codes.text(row),
                                fmt::format(fmt::runtime(texts::kDetailExample), months.text(row),
                                            numbers.text(row), amount_text(debit), amount_text(credit))));
      // The line was counted as written before, so it moves from the written totals to the
      // unmatched rule. With 120 rows and a debit of 5000 written, an unmatched debit of 80 leaves
      // 119 and 4920. Running this check twice on the same input would take the lines off twice.
      if (account != nullptr) {
        account->rule(cleaning::rules::kUnmatchedDetail).add(source.sheet_row(row), debit, credit);
        // The test keeps the count from going below zero.
        if (account->rows_written > 0) --account->rows_written;
        account->written.debit -= debit;
        account->written.credit -= credit;
      }
    }
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kDetailFail), check.cases);
  } else if (lines == 0) {
    check.not_checked(texts::kDetailNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kDetailPass), lines);
  }
  return check;
}

}  // namespace tabrivo::checks
