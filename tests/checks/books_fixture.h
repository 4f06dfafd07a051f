// A small set of books that agree with themselves (balance, journal,
// auxiliary balance and detail in the two-column style), as plain rows a
// test can change before building the cleaned tables the checks read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checks/check_input.h"
#include "common/domain_texts.h"
#include "store/conversion_store.h"
#include "table/table.h"

namespace tabrivo::checks::testing {

// One balance line with both sides of opening, turnover and closing. The name comes last and has a
// default, so a row can leave it out. A debit account agrees when opening plus debit less credit
// gives closing: 1001 has 100 + 50 - 30 = 120.
struct BalanceRow {
  std::string code;
  std::string direction;
  double opening_debit, opening_credit, debit, credit, closing_debit, closing_credit;
  std::string name = "名称";
};

// The key is written by hand rather than computed from the other fields, so changing a code or an
// amount leaves it as it was.
struct JournalRow {
  std::string year, month, number, code;
  double debit, credit;
  std::string key;  // 比较
};

// One item's share of an account. Rows with the same code have to add up to that account's balance
// line.
struct ItemRow {
  std::string code, item;
  double opening_debit, opening_credit, debit, credit, closing_debit, closing_credit;
};

// A detail line belongs to the journal line with the same key; a key the journal lacks makes it
// unmatched.
struct DetailRow {
  std::string year, month, number, code;
  double debit, credit;
  std::string key;
};

// Wraps each value in an optional, so an empty string becomes a cell that is present but empty,
// not a missing one.
inline table::Column texts(std::string name, const std::vector<std::string>& values) {
  std::vector<std::optional<std::string>> cells(values.begin(), values.end());
  return table::Column::texts(std::move(name), cells);
}

// As with texts, a 0 stays an amount of zero and does not become a missing cell.
inline table::Column amounts(std::string name, const std::vector<double>& values) {
  std::vector<std::optional<double>> cells(values.begin(), values.end());
  return table::Column::floats(std::move(name), cells);
}

// Copies one member from each row in row order, so columns picked from the same vector line up row
// by row.
template <typename Row, typename Field>
std::vector<Field> pick(const std::vector<Row>& rows, Field Row::*field) {
  std::vector<Field> values;
  for (const auto& row : rows) values.push_back(row.*field);
  return values;
}

// A test changes these rows before BuiltBooks reads them. Over the first-level accounts, openings
// are 100 on both sides, turnovers 50 + 200 = 30 + 220 = 250, and closings 120 + 200 = 100 + 220 =
// 320. Account 112201 repeats its parent 1122 and must not be added a second time.
struct Books {
  // Opening 100 cash against 100 capital; sales of 220 on account and in
  // cash; 30 paid out; the customer account split into two items.
  std::vector<BalanceRow> balance = {
      {"1001", "借", 100, 0, 50, 30, 120, 0, "库存现金"},
      {"1122", "借", 0, 0, 200, 0, 200, 0, "应收账款"},
      {"112201", "借", 0, 0, 200, 0, 200, 0, "客户"},
      {"4001", "贷", 0, 100, 0, 0, 0, 100, "实收资本"},
      {"6001", "贷", 0, 0, 0, 220, 0, 220, "主营业务收入"},
  };
  // Voucher 1 has 50 on each side and voucher 2 has 200 against 170 + 30. By account this gives
  // the turnovers of the balance: 1001 with 50 and 30, 112201 with 200, 6001 with 220. Tests
  // change lines by position, so their order matters.
  std::vector<JournalRow> journal = {
      {"2023", "01", "1", "1001", 50, 0, "k1"},
      {"2023", "01", "1", "6001", 0, 50, "k2"},
      {"2023", "01", "2", "112201", 200, 0, "k3"},
      {"2023", "01", "2", "6001", 0, 170, "k4"},
      {"2023", "01", "2", "1001", 0, 30, "k5"},
  };
  // 120 + 80 = 200, the turnover and the closing of 112201.
  std::vector<ItemRow> items = {
      {"112201", "C1", 0, 0, 120, 0, 120, 0},
      {"112201", "C2", 0, 0, 80, 0, 80, 0},
  };
  // Matches journal line k3 by key although that line has 200 and this one 120.
  std::vector<DetailRow> details = {
      {"2023", "01", "2", "112201", 120, 0, "k3"},
  };
  // Empty unless a test adds to it; without it the balance names no period and there is no total
  // row to compare.
  std::vector<common::RowAccount> accounts;

  table::Table balance_table() const {
    return table::Table({texts("科目编号", pick(balance, &BalanceRow::code)),
                         texts("科目名称", pick(balance, &BalanceRow::name)),
                         texts("借贷方向", pick(balance, &BalanceRow::direction)),
                         amounts("期初余额借方数", pick(balance, &BalanceRow::opening_debit)),
                         amounts("期初余额贷方数", pick(balance, &BalanceRow::opening_credit)),
                         amounts("借方发生额", pick(balance, &BalanceRow::debit)),
                         amounts("贷方发生额", pick(balance, &BalanceRow::credit)),
                         amounts("期末余额借方数", pick(balance, &BalanceRow::closing_debit)),
                         amounts("期末余额贷方数", pick(balance, &BalanceRow::closing_credit))});
  }

  // Every line gets the voucher kind 记, so vouchers differ by year, month and number.
  table::Table journal_table() const {
    return table::Table({texts("会计年", pick(journal, &JournalRow::year)),
                         texts("会计月", pick(journal, &JournalRow::month)),
                         texts("凭证种类", std::vector<std::string>(journal.size(), "记")),
                         texts("凭证编号", pick(journal, &JournalRow::number)),
                         texts("科目编号", pick(journal, &JournalRow::code)),
                         amounts("借方发生额", pick(journal, &JournalRow::debit)),
                         amounts("贷方发生额", pick(journal, &JournalRow::credit)),
                         texts("比较", pick(journal, &JournalRow::key))});
  }

  table::Table items_table() const {
    return table::Table({texts("科目编号", pick(items, &ItemRow::code)),
                         texts("核算项目编号", pick(items, &ItemRow::item)),
                         amounts("期初借方", pick(items, &ItemRow::opening_debit)),
                         amounts("期初贷方", pick(items, &ItemRow::opening_credit)),
                         amounts("借方发生额", pick(items, &ItemRow::debit)),
                         amounts("贷方发生额", pick(items, &ItemRow::credit)),
                         amounts("期末借方", pick(items, &ItemRow::closing_debit)),
                         amounts("期末贷方", pick(items, &ItemRow::closing_credit))});
  }

  table::Table details_table() const {
    return table::Table({texts("会计年", pick(details, &DetailRow::year)),
                         texts("会计月", pick(details, &DetailRow::month)),
                         texts("凭证编号", pick(details, &DetailRow::number)),
                         texts("科目编号", pick(details, &DetailRow::code)),
                         amounts("借方发生额", pick(details, &DetailRow::debit)),
                         amounts("贷方发生额", pick(details, &DetailRow::credit)),
                         texts("比较", pick(details, &DetailRow::key))});
  }
};

// The tables of the books as the store holds them, kept alive with the input.
struct BuiltBooks {
  std::optional<table::Table> balance;
  store::TableMap journals, items, details;

  // Copies the rows into tables once; later changes to the Books do not reach them. Empty items or
  // details leave their map without an entry, as if there were no such file, while an emptied
  // balance or journal still becomes a table with columns and no rows.
  explicit BuiltBooks(const Books& books) {
    balance = books.balance_table();
    journals.emplace("/b/序时账.xlsx", books.journal_table());
    if (!books.items.empty()) items.emplace("/b/辅助余额表.xlsx", books.items_table());
    if (!books.details.empty()) details.emplace("/b/辅助明细账.xlsx", books.details_table());
  }

  // The row accounts come from the argument, not from the constructor, so pass the same Books that
  // built the tables.
  CheckInput input(const Books& books) const {
    return make_check_input(std::string(domain::kStyleTwoColumns), balance, journals, items, details,
                            books.accounts);
  }
};

}  // namespace tabrivo::checks::testing
