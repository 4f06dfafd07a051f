#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "books_fixture.h"
#include "checks/balance_accounts.h"
#include "checks/checks_json.h"
#include "checks/html_report.h"
#include "checks/run_checks.h"
#include "cleaning/row_accounting.h"

namespace tabrivo::checks {
namespace {

using testing::Books;
using testing::BuiltBooks;

struct Outcome {
  std::vector<Check> checks;
  std::vector<common::RowAccount> accounts;

  std::set<std::string> with(Status status) const {
    std::set<std::string> ids;
    for (const auto& check : checks) {
      if (check.status == status) ids.insert(check.id);
    }
    return ids;
  }
  const Check& check(std::string_view id) const {
    for (const auto& check : checks) {
      if (check.id == id) return check;
    }
    throw std::out_of_range(std::string(id));
  }
};

Outcome run(const Books& books) {
  const BuiltBooks built(books);
  CheckInput input = built.input(books);
  Outcome outcome{run_checks(input), {}};
  outcome.accounts = std::move(input.accounts);
  return outcome;
}

TEST(Checks, BooksThatAgreePassEveryCheck) {
  const Outcome outcome = run(Books{});
  EXPECT_EQ(outcome.with(Status::Fail), std::set<std::string>{});
  EXPECT_EQ(outcome.with(Status::Warning), std::set<std::string>{});
  EXPECT_EQ(outcome.with(Status::Pass),
            (std::set<std::string>{"empty_tables", "total_rows", "balance_roll_forward", "balance_hierarchy",
                                   "trial_balance", "voucher_balance", "period", "journal_codes",
                                   "journal_turnover", "aux_balance_totals", "aux_detail_matches"}));
  for (const auto& check : outcome.checks) {
    EXPECT_FALSE(check.title.empty()) << check.id;
    EXPECT_FALSE(check.finding.empty()) << check.id;
  }
}

// The balance's row account, with the period its title rows named.
common::RowAccount balance_titled(std::uint32_t first_year, std::uint32_t first_month, std::uint32_t last_year,
                                  std::uint32_t last_month) {
  common::RowAccount account;
  account.sheet_type = domain::kSheetBalance;
  account.period = common::SheetPeriod{first_year, first_month, last_year, last_month, "期间", 2};
  return account;
}

// The balance's period is compared where the title rows name one; a single
// month is the whole year's title and is compared by year only.
TEST(Checks, TheBalancesPeriodIsComparedWhereItIsNamed) {
  struct Case {
    std::string name;
    std::optional<common::RowAccount> balance;
    std::string finding_part;
  };
  const Case kCases[] = {
      {"not named", std::nullopt, "余额表未注明期间"},
      {"the year", balance_titled(2023, 0, 2023, 0), "在余额表期间2023年内"},
      {"the months of the year", balance_titled(2023, 1, 2023, 12), "在余额表期间2023年1月至2023年12月内"},
      {"the last month", balance_titled(2023, 12, 2023, 12), "在余额表期间2023年12月内"},
      {"a span of two years", balance_titled(2022, 7, 2023, 6), "在余额表期间2022年7月至2023年6月内"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Books books;
    if (c.balance) books.accounts.push_back(*c.balance);
    const Outcome outcome = run(books);
    EXPECT_EQ(outcome.check("period").status, Status::Pass);
    EXPECT_NE(outcome.check("period").finding.find(c.finding_part), std::string::npos) << outcome.check("period").finding;
  }
}

// Each fault fails exactly the checks that should see it.
TEST(Checks, EachFaultFailsTheChecksThatSeeIt) {
  struct Case {
    std::string name;
    std::function<void(Books&)> change;
    std::set<std::string> failed;
    std::set<std::string> warned = {};
  };
  const std::vector<Case> cases = {
      {"a journal amount changed", [](Books& b) { b.journal[1].credit = 40; },
       {"voucher_balance", "journal_turnover"}},
      {"a journal line removed", [](Books& b) { b.journal.erase(b.journal.begin() + 4); },
       {"voucher_balance", "journal_turnover"}},
      {"a journal code unknown to the balance", [](Books& b) { b.journal[0].code = "1009"; b.journal[4].code = "1009"; },
       {"journal_codes", "journal_turnover"}},
      {"a closing balance that does not roll forward", [](Books& b) { b.balance[0].closing_debit = 121; },
       {"balance_roll_forward", "trial_balance"}},
      {"a parent that is not the sum of its sub-accounts",
       [](Books& b) { b.balance[1].debit = 210; b.balance[1].closing_debit = 210; },
       {"balance_hierarchy", "trial_balance"}},
      {"a trial balance that does not balance", [](Books& b) { b.balance[3].opening_credit = 90; b.balance[3].closing_credit = 90; },
       {"trial_balance"}},
      {"items that do not add up to their account", [](Books& b) { b.items[1].closing_debit = 70; },
       {"aux_balance_totals"}},
      {"items of an account the balance lacks", [](Books& b) { b.items[1].code = "112202"; },
       {"aux_balance_totals"}},
      {"a detail line without its journal line", [](Books& b) { b.details[0].key = "k9"; },
       {"aux_detail_matches"}},
      {"a journal spanning two years", [](Books& b) { b.journal[0].year = "2022"; b.journal[1].year = "2022"; },
       {"period"}},
      {"a detail ledger of another year", [](Books& b) { b.details[0].year = "2022"; }, {"period"}},
      {"a page year other than the journal's",
       [](Books& b) {
         common::RowAccount account;
         account.file = "/b/序时账.xlsx";
         account.sheet_type = domain::kSheetJournal;
         account.page_year = 2024;
         b.accounts.push_back(account);
       },
       {"period"}},
      {"a balance titled with another year", [](Books& b) { b.accounts.push_back(balance_titled(2022, 1, 2022, 12)); },
       {"period"}},
      {"a balance titled with months the journal leaves",
       [](Books& b) { b.accounts.push_back(balance_titled(2023, 2, 2023, 12)); }, {"period"}},
      {"a journal without lines", [](Books& b) { b.journal.clear(); },
       {"empty_tables", "journal_turnover", "aux_detail_matches"}, {"period"}},
      {"a total row other than the lines",
       [](Books& b) {
         common::RowAccount account;
         account.file = "/b/序时账.xlsx";
         account.sheet_type = domain::kSheetJournal;
         account.written = {250, 250};
         account.total_row = common::TurnoverTotals{250, 240};
         account.total_row_number = 40;
         b.accounts.push_back(account);
       },
       {"total_rows"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    c.change(books);
    const Outcome outcome = run(books);
    EXPECT_EQ(outcome.with(Status::Fail), c.failed);
    EXPECT_EQ(outcome.with(Status::Warning), c.warned);
    for (const auto& id : c.failed) {
      EXPECT_GT(outcome.check(id).cases, 0U) << id;
      EXPECT_FALSE(outcome.check(id).examples.empty()) << id;
    }
  }
}

TEST(Checks, ExamplesNameTheSourceRowAndAmounts) {
  Books books;
  books.journal[1].credit = 40;
  common::RowAccount account;
  account.file = "/b/序时账.xlsx";
  account.sheet = "Sheet1";
  account.sheet_type = domain::kSheetJournal;
  account.source_rows = {12, 13, 14, 15, 16};
  books.accounts.push_back(account);
  const Outcome outcome = run(books);
  const Check& voucher = outcome.check("voucher_balance");
  ASSERT_EQ(voucher.examples.size(), 1U);
  const Example& example = voucher.examples[0];
  EXPECT_EQ(example.file, "/b/序时账.xlsx");
  EXPECT_EQ(example.sheet, "Sheet1");
  EXPECT_EQ(example.row, 12U);
  EXPECT_EQ(example.code, "1001");
  EXPECT_EQ(example.amounts, "01月 记 1号：借50.00 贷40.00，差10.00");
}

TEST(Checks, ListsAtMostTwentyExamplesButCountsEveryCase) {
  Books books;
  books.journal.clear();
  for (int number = 1; number <= 30; ++number) {
    books.journal.push_back({"2023", "01", std::to_string(number), "1001", 1, 0, "x"});
  }
  const Outcome outcome = run(books);
  const Check& voucher = outcome.check("voucher_balance");
  EXPECT_EQ(voucher.cases, 30U);
  EXPECT_EQ(voucher.examples.size(), kMaxExamples);
  EXPECT_NE(voucher.finding.find("30"), std::string::npos);
}

TEST(Checks, UnmatchedDetailLinesAreCountedInTheirRowAccount) {
  Books books;
  books.details.push_back({"2023", "01", "2", "112201", 80, 0, "k9"});
  common::RowAccount account;
  account.file = "/b/辅助明细账.xlsx";
  account.sheet_type = domain::kSheetAuxDetail;
  account.rows_written = 2;
  account.written = {200, 0};
  account.source_rows = {5, 6};
  books.accounts.push_back(account);
  const Outcome outcome = run(books);
  ASSERT_EQ(outcome.accounts.size(), 1U);
  const common::RowAccount& counted = outcome.accounts[0];
  EXPECT_EQ(counted.rows_written, 1U);
  EXPECT_DOUBLE_EQ(counted.written.debit, 120);
  ASSERT_EQ(counted.removed.size(), 1U);
  EXPECT_EQ(counted.removed[0].rule, cleaning::rules::kUnmatchedDetail);
  EXPECT_EQ(counted.removed[0].first_rows, (std::vector<std::uint32_t>{6}));
}

// The roll-forward reads each balance style the way the 校对 formula of
// 科目余额表-1 does: on the account's own side.
TEST(BalanceAccounts, RollForwardOnTheAccountsSideInEveryStyle) {
  using Texts = std::vector<std::string>;
  using Amounts = std::vector<double>;
  struct Case {
    std::string_view style;
    table::Table balance;
    std::vector<bool> balanced;
  };
  const auto t = testing::texts;
  const auto a = testing::amounts;
  std::vector<Case> cases;
  cases.push_back({domain::kStyleDirectionColumn,
                   table::Table({t("科目编号", Texts{"1001", "2202", "2203"}), t("科目名称", Texts{"a", "b", "c"}),
                                 t("借贷方向", Texts{"借", "贷", "贷"}), t("期初方向", Texts{"借", "贷", "借"}),
                                 a("期初余额", Amounts{10, 10, 10}), a("借方发生额", Amounts{5, 5, 0}),
                                 a("贷方发生额", Amounts{0, 0, 0}), t("期末方向", Texts{"借", "贷", "借"}),
                                 a("期末余额", Amounts{15, 5, 9})}),
                   {true, true, false}});
  cases.push_back({domain::kStyleSigned,
                   table::Table({t("科目编号", Texts{"1001", "2202"}), t("科目名称", Texts{"a", "b"}),
                                 t("借贷方向", Texts{"借", "贷"}), a("期初数", Amounts{10, 10}),
                                 a("借方发生额", Amounts{5, 5}), a("贷方发生额", Amounts{0, 0}),
                                 a("期末数", Amounts{15, 15})}),
                   {true, false}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const BalanceAccounts accounts = read_balance_accounts(c.balance, c.style);
    ASSERT_EQ(accounts.accounts.size(), c.balanced.size());
    for (std::size_t k = 0; k < c.balanced.size(); ++k) {
      const auto& account = accounts.accounts[k];
      const double difference = account.debit_side
                                    ? account.opening_own + account.debit - account.credit - account.closing_own
                                    : account.opening_own - account.debit + account.credit - account.closing_own;
      EXPECT_EQ(std::abs(difference) < 0.01, c.balanced[k]) << account.code;
    }
  }
}

TEST(BalanceAccounts, ParentIsTheLongestCodeThatBeginsTheCode) {
  const auto t = testing::texts;
  const table::Table balance({t("科目编号", {"1002", "100201", "10020101", "100202", "1003"}),
                              t("科目名称", {"", "", "", "", ""}), t("借贷方向", {"借", "借", "借", "借", "借"})});
  const BalanceAccounts accounts = read_balance_accounts(balance, domain::kStyleTwoColumns);
  std::vector<std::optional<std::size_t>> parents;
  for (const auto& account : accounts.accounts) parents.push_back(account.parent);
  EXPECT_EQ(parents, (std::vector<std::optional<std::size_t>>{std::nullopt, 0, 1, 0, std::nullopt}));
}

TEST(CheckOutputs, JsonAndReportCarryTheSameChecksWithTextsEscaped) {
  Check check{"voucher_balance", Status::Fail, "凭证借贷平衡", "1张凭证借贷不相等", {}, 0};
  check.add_case({"/b/<script>alert(1)</script>.xlsx", "S&1", 7, "1001", "借\"1\""});
  common::RowAccount account;
  account.file = "/b/a.xlsx";
  account.sheet_type = domain::kSheetJournal;
  account.rows_in_sheet = 9;
  account.rule("关键字过滤").add(8, 9, 9);
  // A title cell is source text like any other.
  account.period = common::SheetPeriod{2023, 0, 2023, 0, "<b>2023年度</b>", 1};
  const std::vector<Check> checks = {check};
  const std::vector<common::RowAccount> accounts = {account};

  const Json json = checks_json(checks);
  EXPECT_EQ(json[0]["status"], "fail");
  EXPECT_EQ(json[0]["examples"][0]["row"], 7);
  const Json rows = rows_json(accounts);
  EXPECT_EQ(rows[0]["removed"][0]["first_rows"], Json::array({8}));
  EXPECT_TRUE(rows[0]["total_row"].is_null());
  EXPECT_EQ(rows[0]["period"], (Json{{"text", "<b>2023年度</b>"}, {"row", 1}}));

  const std::string html = html_report({"文件已生成，但有1项检查未通过", "2026-01-01 00:00:00", {"x-1.xlsx"}, &checks, &accounts});
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(html.find("S&amp;1"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;2023年度&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("借&quot;1&quot;"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  // Nothing is fetched from anywhere and nothing runs.
  for (const std::string_view absent : {"://", "<script", "src=", "<link"}) {
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(report_file_name("前端数据"), "前端数据-检查报告.html");
}

}  // namespace
}  // namespace tabrivo::checks
