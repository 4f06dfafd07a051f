/*
 * Runs the checks over small books that agree and over copies with one thing changed, and compares
 * the status, finding and examples each check reports. Most tests take the same path: change a
 * Books, let run() build the tables and the input, then look up checks by id in the Outcome. Other
 * tests call the balance reader, the JSON and HTML writers and the field rules directly. Findings
 * are compared as exact Chinese text or by a part of it, so rewording a message means changing the
 * cases here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "books_fixture.h"
#include "checks/balance_accounts.h"
#include "checks/checks_json.h"
#include "checks/field_rules.h"
#include "checks/html_report.h"
#include "checks/run_checks.h"
#include "cleaning/row_accounting.h"

namespace tabrivo::checks {
namespace {

using testing::Books;
using testing::BuiltBooks;

// What a run leaves behind: the checks, and the row accounts as they stand after the checks have
// worked on them.
struct Outcome {
  std::vector<Check> checks;
  std::vector<common::RowAccount> accounts;

  // Returns a set, so comparisons do not depend on the order in which the checks ran.
  std::set<std::string> with(Status status) const {
    std::set<std::string> ids;
    for (const auto& check : checks) {
      if (check.status == status) ids.insert(check.id);
    }
    return ids;
  }
  // Throws on an unknown id, so a misspelled or dropped check fails the test. The reference points
  // into this Outcome, which has to outlive it.
  const Check& check(std::string_view id) const {
    for (const auto& check : checks) {
      if (check.id == id) return check;
    }
    throw std::out_of_range(std::string(id));
  }
};

// The tables in built have to stay alive until run_checks returns. The row accounts are moved out
// after that call, because the checks may change them: unmatched detail lines are taken off their
// account's counts.
Outcome run(const Books& books) {
  const BuiltBooks built(books);
  CheckInput input = built.input(books);
  Outcome outcome{run_checks(input), {}};
  outcome.accounts = std::move(input.accounts);
  return outcome;
}

// The balance's row account, with the period its title rows named.
common::RowAccount balance_titled(std::uint32_t first_year, std::uint32_t first_month, std::uint32_t last_year,
                                  std::uint32_t last_month) {
  common::RowAccount account;
  account.sheet_type = domain::kSheetBalance;
  // Month 0 means that the title names a year without months. The last two values are the title
  // text and its sheet row, which the finding quotes as （第2行）.
  account.period = common::SheetPeriod{first_year, first_month, last_year, last_month, "期间", 2};
  return account;
}

// The balance's row account, with the period its sheet or file name states.
common::RowAccount balance_named(std::uint32_t year, std::uint32_t month, common::PeriodOrigin origin) {
  common::RowAccount account = balance_titled(year, month, year, month);
  // The text stays 202106 whatever year and month are passed in. A case for June 2023 therefore
  // shows that the numbers are compared and not this text.
  account.period->text = "科目余额表_202106";
  // There is no title row to point at; the finding names the origin instead, as （工作表名） or （文件名）.
  account.period->sheet_row = 0;
  account.period->origin = origin;
  return account;
}

// The books with what every check needs to compare something: a period
// the balance names and a total row that agrees with its first-level accounts.
Books complete_books() {
  Books books;
  common::RowAccount balance = balance_titled(2023, 1, 2023, 12);
  // The first-level sums: debit 50 + 200 = 250 and credit 30 + 220 = 250. Adding 112201 as well
  // would count its 200 twice.
  balance.total_row = common::TurnoverTotals{250, 250};
  balance.total_row_number = 9;
  books.accounts.push_back(balance);
  return books;
}

TEST(Checks, BooksThatAgreePassEveryCheck) {
  const Outcome outcome = run(complete_books());
  EXPECT_EQ(outcome.with(Status::Fail), std::set<std::string>{});
  EXPECT_EQ(outcome.with(Status::Warning), std::set<std::string>{});
  EXPECT_EQ(outcome.with(Status::NotChecked), std::set<std::string>{});
  // The full list of check ids. A new check has to be added here, and complete_books has to give
  // it something to compare.
  EXPECT_EQ(outcome.with(Status::Pass),
            (std::set<std::string>{"empty_tables", "field_values", "total_rows", "balance_roll_forward",
                                   "balance_hierarchy",
                                   "trial_balance", "balance_directions", "voucher_balance", "period",
                                   "journal_codes", "journal_turnover", "aux_balance_totals",
                                   "aux_detail_matches"}));
  for (const auto& check : outcome.checks) {
    EXPECT_FALSE(check.title.empty()) << check.id;
    EXPECT_FALSE(check.finding.empty()) << check.id;
  }
}

// A check with nothing to compare says so and never counts as a pass: a
// header-only balance once passed the roll-forward with "0个科目相符".
TEST(Checks, ChecksThatCompareNothingAreNotChecked) {
  // Both sets are compared exactly, so a check that moves from one status to the other is noticed.
  // The failed set is empty unless a case fills it.
  struct Case {
    std::string name;
    std::function<void(Books&)> change;
    std::set<std::string> not_checked;
    std::set<std::string> failed = {};
  };
  const std::vector<Case> cases = {
      {"a header-only balance",
       [](Books& b) {
         // The items go too, since items of accounts the balance lacks would make
         // aux_balance_totals fail. The journal keeps its lines, so journal_codes fails: none of
         // its codes can be found.
         b.balance.clear();
         b.items.clear();
       },
       {"total_rows", "balance_roll_forward", "balance_hierarchy", "trial_balance", "balance_directions",
        "journal_turnover", "period"},
       {"empty_tables", "journal_codes"}},
      {"no period and no total row anywhere", [](Books&) {}, {"total_rows", "period"}},
      {"a balance without sub-accounts",
       [](Books& b) {
         // Position 2 is 112201. Its items and details go with it, and its journal line moves to
         // 1122, so codes and turnover still agree and the hierarchy check alone loses its
         // subject.
         b.balance.erase(b.balance.begin() + 2);
         b.items.clear();
         b.details.clear();
         for (auto& line : b.journal) {
           if (line.code == "112201") line.code = "1122";
         }
       },
       {"total_rows", "period", "balance_hierarchy"}},
      {"a journal without lines", [](Books& b) { b.journal.clear(); },
       {"total_rows", "voucher_balance", "journal_codes"}, {"empty_tables", "journal_turnover", "aux_detail_matches"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These books have no row accounts, which is why total_rows is in the not-checked set of all
    // four cases.
    Books books;
    c.change(books);
    const Outcome outcome = run(books);
    EXPECT_EQ(outcome.with(Status::NotChecked), c.not_checked);
    EXPECT_EQ(outcome.with(Status::Fail), c.failed);
    for (const auto& id : c.not_checked) {
      // The finding itself has to say 未核对, so a reader of the text alone does not take it for a
      // pass.
      EXPECT_NE(outcome.check(id).finding.find("未核对"), std::string::npos) << outcome.check(id).finding;
    }
    const CheckCounts counts = count_statuses(outcome.checks);
    EXPECT_EQ(counts.not_checked, c.not_checked.size());
    // The four counters must add up to the number of checks, so no status is left out or counted
    // twice.
    EXPECT_EQ(counts.passed + counts.warnings + counts.failed + counts.not_checked, outcome.checks.size());
  }
}

// The balance's period is compared where the title rows name one; a single
// month is the whole year's title and is compared by year only.
TEST(Checks, TheBalancesPeriodIsComparedWhereItIsNamed) {
  // The journal lines are all in January 2023. A balance period of June or December 2023 therefore
  // passes by its year, while one of June 2021 fails. The journal year is 2023 unless a case sets
  // another.
  struct Case {
    std::string name;
    std::optional<common::RowAccount> balance;
    Status status;
    std::string finding_part;
    std::string journal_year = "2023";
  };
  const Case kCases[] = {
      {"not named", std::nullopt, Status::NotChecked, "都未注明期间，未核对"},
      {"the year", balance_titled(2023, 0, 2023, 0), Status::Pass, "在余额表期间2023年内"},
      {"the months of the year", balance_titled(2023, 1, 2023, 12), Status::Pass,
       "在余额表期间2023年1月至2023年12月内"},
      {"the last month", balance_titled(2023, 12, 2023, 12), Status::Pass, "在余额表期间2023年12月内"},
      {"a span of two years", balance_titled(2022, 7, 2023, 6), Status::Pass,
       "在余额表期间2022年7月至2023年6月内"},
      {"a title row says where", balance_titled(2023, 0, 2023, 0), Status::Pass, "2023年内（第2行）"},
      {"the sheet name", balance_named(2023, 6, common::PeriodOrigin::SheetName), Status::Pass,
       "在余额表期间2023年6月内（工作表名）"},
      {"the file name", balance_named(2023, 6, common::PeriodOrigin::FileName), Status::Pass,
       "在余额表期间2023年6月内（文件名）"},
      {"a file name a year apart", balance_named(2021, 6, common::PeriodOrigin::FileName), Status::Fail,
       "序时账属于2023年，余额表期间是2021年6月（文件名）"},
      {"a journal year that is no year", balance_titled(2023, 0, 2023, 0), Status::NotChecked,
       "会计年“23”不是四位年份", "23"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Books books;
    if (c.balance) books.accounts.push_back(*c.balance);
    for (auto& line : books.journal) line.year = c.journal_year;
    // The detail line has to follow the journal's year, or the period check would fail on two
    // ledgers of different years instead of testing the balance's period.
    books.details[0].year = c.journal_year;
    const Outcome outcome = run(books);
    EXPECT_EQ(outcome.check("period").status, c.status);
    EXPECT_NE(outcome.check("period").finding.find(c.finding_part), std::string::npos) << outcome.check("period").finding;
    if (c.status == Status::Fail) {
      // The text is fixed because a single case in the table fails, the file name from June 2021.
      EXPECT_EQ(outcome.check("period").examples.at(0).amounts, "余额表期间：2021年6月（文件名）");
    }
  }
}

// Sides derived by the first-digit table put a chart's 6xxx expenses (or a
// small-enterprise chart's 5xxx income) on the wrong side; the warning names
// those accounts and the preset whose chart the codes show.
TEST(Checks, SidesAgainstTheChartTheCodesShowWarn) {
  // An expected code list that is empty means that no account may be named, whether the check
  // passes or has nothing to tell the chart by.
  struct Case {
    std::string name;
    std::vector<testing::BalanceRow> balance;
    Status status;
    std::vector<std::string> codes;  // of the examples, in table order
    std::string finding_part;
  };
  // All amounts are zero, since just the code, the side and the name matter here.
  const auto row = [](std::string code, std::string side, std::string name) {
    return testing::BalanceRow{std::move(code), std::move(side), 0, 0, 0, 0, 0, 0, std::move(name)};
  };
  // The same code is judged by the chart that the other codes show: 5001 on the debit side is
  // accepted beside 6001 and 6602, but named beside 5401 and 5602. 累计折旧 on the credit side is
  // accepted although its code begins with 1. In the third case six rows give a count of five, so
  // one row raises no warning and is not counted as agreeing either.
  const std::vector<Case> cases = {
      {"enterprise chart under the first-digit table",
       {row("1001", "借", "库存现金"), row("1602", "贷", "累计折旧"), row("160201", "贷", "房屋"),
        row("5001", "借", "生产成本"), row("6001", "贷", "主营业务收入"), row("6401", "贷", "主营业务成本"),
        row("6602", "贷", "管理费用"), row("660201", "贷", "工资")},
       Status::Warning, {"6401", "6602", "660201"}, "改用预设“企业会计准则科目表”"},
      {"small-enterprise chart under the first-digit table",
       {row("3001", "贷", "实收资本"), row("4001", "贷", "生产成本"), row("5001", "借", "主营业务收入"),
        row("5401", "借", "主营业务成本"), row("5602", "借", "管理费用")},
       Status::Warning, {"4001", "5001"}, "改用预设“小企业会计准则科目表”"},
      {"sides the sheet gave, in agreement",
       {row("1231", "贷", "坏账准备"), row("2221", "贷", "应交税费"), row("222101", "借", "进项税额"),
        row("4104", "借", "利润分配"), row("6001", "贷", "主营业务收入"), row("6602", "借", "管理费用")},
       Status::Pass, {}, "5个科目的借贷方向符合企业会计准则科目表"},
      {"no account tells the chart", {row("1001", "借", "现金"), row("2202", "借", "应付账款")},
       Status::NotChecked, {}, "没有能分辨科目表的科目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    // Replaces the balance alone. Journal, items and details keep the usual codes, so other checks
    // may fail; the test reads balance_directions and ignores them.
    books.balance = c.balance;
    const Outcome outcome = run(books);
    const Check& check = outcome.check("balance_directions");
    EXPECT_EQ(check.status, c.status) << check.finding;
    EXPECT_NE(check.finding.find(c.finding_part), std::string::npos) << check.finding;
    std::vector<std::string> codes;
    for (const auto& example : check.examples) codes.push_back(example.code);
    EXPECT_EQ(codes, c.codes);
    // Examples and cases are equal in number here because no list is long enough to be cut.
    EXPECT_EQ(check.cases, c.codes.size());
  }
}

// Values the import does not take fail the field check with the rows that
// hold them, by the rule the writers mark by.
TEST(Checks, ValuesTheImportDoesNotTakeFailTheFieldCheck) {
  // The finding is compared in full, including the count per field, and the first example shows
  // the value with the rule it breaks.
  struct Case {
    std::string name;
    std::function<void(Books&)> change;
    std::string finding;
    std::string first_example;
  };
  const std::vector<Case> cases = {
      {"a period column read as 会计月",
       [](Books& b) {
         // Changes the five journal lines and leaves the detail line at 01, hence 5个.
         for (auto& line : b.journal) line.month = "2020.5";
       },
       "5个值不符合导入格式，已标红为“数据错误”：会计月5个", "会计月：2020.5（应为1至12的月份）"},
      {"an empty voucher number", [](Books& b) { b.journal[2].number = ""; },
       "1个值不符合导入格式，已标红为“数据错误”：凭证编号1个", "凭证编号：（空）（应为不能为空）"},
      {"a two-digit year in both ledgers",
       [](Books& b) {
         // Five journal lines and one detail line make 6个: the count runs over both tables.
         for (auto& line : b.journal) line.year = "23";
         b.details[0].year = "23";
       },
       "6个值不符合导入格式，已标红为“数据错误”：会计年6个", "会计年：23（应为四位数字的年份）"},
      {"an empty account code", [](Books& b) { b.balance[0].code = ""; },
       "1个值不符合导入格式，已标红为“数据错误”：科目编号1个", "科目编号：（空）（应为不能为空）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    c.change(books);
    const Outcome outcome = run(books);
    const Check& check = outcome.check("field_values");
    EXPECT_EQ(check.status, Status::Fail);
    EXPECT_EQ(check.finding, c.finding);
    // Stops here when there is no example, as the next line reads the first one.
    ASSERT_FALSE(check.examples.empty());
    EXPECT_EQ(check.examples[0].amounts, c.first_example);
  }
}

// The finding on journal codes the balance lacks names the likely cause
// when one explains most of them.
TEST(Checks, MissingJournalCodesSayTheLikelyCause) {
  struct Case {
    std::string name;
    std::function<void(Books&)> change;
    std::string finding;
  };
  // Renames codes in the journal and leaves the balance as it is. The cases hold this lambda by
  // reference, so it has to be declared before them and outlive them.
  const auto rename = [](Books& b, std::string_view from, std::string to) {
    for (auto& line : b.journal) {
      if (line.code == from) line.code = to;
    }
  };
  // The findings count distinct codes, not lines: with an empty balance the five journal lines
  // give 3个, namely 1001, 6001 and 112201.
  const std::vector<Case> cases = {
      {"the balance holds only first-level accounts",
       [](Books& b) {
         // Without 112201 the balance has first-level accounts alone, while the journal still
         // posts to 112201. The items are removed because they belong to that account.
         b.balance.erase(b.balance.begin() + 2);
         b.items.clear();
       },
       "序时账有1个科目编号在科目余额表中找不到，可能原因：科目余额表只有一级科目，序时账用的是明细科目（如112201属于1122）"},
      {"codes that differ by separators",
       [&rename](Books& b) {
         // Without separators, 10.01 is 1001 and 60-01 is 6001, so this cause explains both
         // missing codes.
         rename(b, "1001", "10.01");
         rename(b, "6001", "60-01");
       },
       "序时账有2个科目编号在科目余额表中找不到，可能原因：科目编号只是分隔符不同（如序时账的10.01与余额表的1001）"},
      {"a header-only balance", [](Books& b) { b.balance.clear(); },
       "序时账有3个科目编号在科目余额表中找不到，因为科目余额表没有科目"},
      {"codes with no likely cause", [&rename](Books& b) { rename(b, "1001", "9999"); },
       "序时账有1个科目编号在科目余额表中找不到"},
      {"a cause that explains less than half",
       [&rename](Books& b) {
         // One of the three missing codes differs by a separator alone; 9998 and 9997 have no
         // counterpart. One in three is too few, so the finding names no cause.
         rename(b, "1001", "10.01");
         rename(b, "6001", "9998");
         rename(b, "112201", "9997");
       },
       "序时账有3个科目编号在科目余额表中找不到"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    c.change(books);
    const Outcome outcome = run(books);
    const Check& check = outcome.check("journal_codes");
    EXPECT_EQ(check.status, Status::Fail);
    EXPECT_EQ(check.finding, c.finding);
  }
}

// Each fault fails exactly the checks that should see it.
TEST(Checks, EachFaultFailsTheChecksThatSeeIt) {
  // Failures and warnings are both compared exactly, so a fault may neither be missed nor set off
  // a check that should not see it. No warnings are expected unless a case lists them.
  struct Case {
    std::string name;
    std::function<void(Books&)> change;
    std::set<std::string> failed;
    std::set<std::string> warned = {};
  };
  // Some cases by their numbers: a credit of 40 leaves voucher 1 at 50 against 40 and 6001 at 210
  // against 220. A closing of 121 differs from 100 + 50 - 30 = 120 and makes the closings 321
  // against 320. Raising turnover and closing of 1122 to 210 still rolls forward, but its
  // sub-account has 200 and the debits become 260 against 250. Lowering the capital to 90 at both
  // ends also rolls forward, so just the trial balance sees it.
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
      {"cash on the credit side", [](Books& b) { b.balance[0].direction = "贷"; }, {}, {"balance_directions"}},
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
         // The page year 2024 contradicts the 2023 of the journal lines, with no period from the
         // balance involved.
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
         // The lines written have 250 on both sides, as the journal does. The total row says 250
         // and 240, so the credit side is 10 apart.
         account.written = {250, 250};
         account.total_row = common::TurnoverTotals{250, 240};
         account.total_row_number = 40;
         b.accounts.push_back(account);
       },
       {"total_rows"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without row accounts most cases leave total_rows and period not checked. The assertions look
    // at failures and warnings, so this does not disturb them.
    Books books;
    c.change(books);
    const Outcome outcome = run(books);
    EXPECT_EQ(outcome.with(Status::Fail), c.failed);
    EXPECT_EQ(outcome.with(Status::Warning), c.warned);
    for (const auto& id : c.failed) {
      // A failed check must count at least one case and show at least one example, so the reader
      // has somewhere to start.
      EXPECT_GT(outcome.check(id).cases, 0U) << id;
      EXPECT_FALSE(outcome.check(id).examples.empty()) << id;
    }
  }
}

TEST(Checks, ExamplesNameTheSourceRowAndAmounts) {
  Books books;
  // Voucher 1 now has 50 debit against 40 credit, the 差10.00 in the expected text.
  books.journal[1].credit = 40;
  common::RowAccount account;
  // The same path under which BuiltBooks stores the journal table.
  account.file = "/b/序时账.xlsx";
  account.sheet = "Sheet1";
  account.sheet_type = domain::kSheetJournal;
  // One sheet row for each journal line, in table order. The example points at the voucher's first
  // line, so it gives row 12 and that line's code 1001.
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
    // Each voucher is a single debit of 1 with no credit, so all 30 are out of balance on their
    // own.
    books.journal.push_back({"2023", "01", std::to_string(number), "1001", 1, 0, "x"});
  }
  const Outcome outcome = run(books);
  const Check& voucher = outcome.check("voucher_balance");
  // The count and the finding keep the full 30 while the example list stops at kMaxExamples.
  EXPECT_EQ(voucher.cases, 30U);
  EXPECT_EQ(voucher.examples.size(), kMaxExamples);
  EXPECT_NE(voucher.finding.find("30"), std::string::npos);
}

TEST(Checks, UnmatchedDetailLinesAreCountedInTheirRowAccount) {
  Books books;
  // The journal has no line with key k9, so this second detail line is unmatched; the first one,
  // k3, stays.
  books.details.push_back({"2023", "01", "2", "112201", 80, 0, "k9"});
  common::RowAccount account;
  account.file = "/b/辅助明细账.xlsx";
  account.sheet_type = domain::kSheetAuxDetail;
  // The counts as they stand before the checks: two lines with 120 + 80 = 200 debit.
  account.rows_written = 2;
  account.written = {200, 0};
  account.source_rows = {5, 6};
  books.accounts.push_back(account);
  const Outcome outcome = run(books);
  ASSERT_EQ(outcome.accounts.size(), 1U);
  const common::RowAccount& counted = outcome.accounts[0];
  // One line and 120 remain. The line taken off has to appear under a removal rule, so that
  // written and removed rows still account for the sheet.
  EXPECT_EQ(counted.rows_written, 1U);
  EXPECT_DOUBLE_EQ(counted.written.debit, 120);
  ASSERT_EQ(counted.removed.size(), 1U);
  EXPECT_EQ(counted.removed[0].rule, cleaning::rules::kUnmatchedDetail);
  // The unmatched line is second in the table, and the second entry of source_rows is 6.
  EXPECT_EQ(counted.removed[0].first_rows, (std::vector<std::uint32_t>{6}));
}

// The roll-forward reads each balance style the way the 校对 formula of
// 科目余额表-1 does: on the account's own side.
TEST(BalanceAccounts, RollForwardOnTheAccountsSideInEveryStyle) {
  using Texts = std::vector<std::string>;
  using Amounts = std::vector<double>;
  // One expected result for each row of the balance, in table order.
  struct Case {
    std::string_view style;
    table::Table balance;
    std::vector<bool> balanced;
  };
  const auto t = testing::texts;
  const auto a = testing::amounts;
  std::vector<Case> cases;
  // 1001 rolls forward as 10 + 5 = 15 and 2202, on the credit side, as 10 - 5 = 5. 2203 is a
  // credit account with debit balances, so its own-side amounts are -10 and -9; without turnover
  // they differ by 1.
  cases.push_back({domain::kStyleDirectionColumn,
                   table::Table({t("科目编号", Texts{"1001", "2202", "2203"}), t("科目名称", Texts{"a", "b", "c"}),
                                 t("借贷方向", Texts{"借", "贷", "贷"}), t("期初方向", Texts{"借", "贷", "借"}),
                                 a("期初余额", Amounts{10, 10, 10}), a("借方发生额", Amounts{5, 5, 0}),
                                 a("贷方发生额", Amounts{0, 0, 0}), t("期末方向", Texts{"借", "贷", "借"}),
                                 a("期末余额", Amounts{15, 5, 9})}),
                   {true, true, false}});
  // The signed amounts are already on the account's own side. For 2202, 10 - 5 gives 5 and not the
  // 15 in the closing column, so it must not balance.
  cases.push_back({domain::kStyleSigned,
                   table::Table({t("科目编号", Texts{"1001", "2202"}), t("科目名称", Texts{"a", "b"}),
                                 t("借贷方向", Texts{"借", "贷"}), a("期初数", Amounts{10, 10}),
                                 a("借方发生额", Amounts{5, 5}), a("贷方发生额", Amounts{0, 0}),
                                 a("期末数", Amounts{15, 15})}),
                   {true, false}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const BalanceAccounts accounts = read_balance_accounts(c.balance, c.style);
    // Guards the loop below, which reads the accounts by the positions of the expected results.
    ASSERT_EQ(accounts.accounts.size(), c.balanced.size());
    for (std::size_t k = 0; k < c.balanced.size(); ++k) {
      const auto& account = accounts.accounts[k];
      // Debits raise a debit-side account and lower a credit-side one. The tolerance of 0.01
      // absorbs floating-point rounding.
      const double difference = account.debit_side
                                    ? account.opening_own + account.debit - account.credit - account.closing_own
                                    : account.opening_own - account.debit + account.credit - account.closing_own;
      EXPECT_EQ(std::abs(difference) < 0.01, c.balanced[k]) << account.code;
    }
  }
}

TEST(BalanceAccounts, ParentIsTheLongestCodeThatBeginsTheCode) {
  const auto t = testing::texts;
  // The table has no amount columns; parents come from the codes alone.
  const table::Table balance({t("科目编号", {"1002", "100201", "10020101", "100202", "1003"}),
                              t("科目名称", {"", "", "", "", ""}), t("借贷方向", {"借", "借", "借", "借", "借"})});
  const BalanceAccounts accounts = read_balance_accounts(balance, domain::kStyleTwoColumns);
  std::vector<std::optional<std::size_t>> parents;
  for (const auto& account : accounts.accounts) parents.push_back(account.parent);
  // Parents are positions in the account list. 10020101 begins with both 1002 and 100201 and takes
  // the longer one, position 1. 1003 shares the digits 100 with the others, but no listed code
  // begins it, so it has no parent.
  EXPECT_EQ(parents, (std::vector<std::optional<std::size_t>>{std::nullopt, 0, 1, 0, std::nullopt}));
}

TEST(CheckOutputs, JsonAndReportCarryTheSameChecksWithTextsEscaped) {
  // Starts at zero cases; add_case below supplies the example.
  Check check{"voucher_balance", Status::Fail, "凭证借贷平衡", "1张凭证借贷不相等", {}, 0};
  // Puts markup characters into the file name, the sheet name and the amounts, so each of these
  // has to be escaped on its own way into the report.
  check.add_case({"/b/<script>alert(1)</script>.xlsx", "S&1", 7, "1001", "借\"1\""});
  common::RowAccount account;
  account.file = "/b/a.xlsx";
  account.sheet_type = domain::kSheetJournal;
  account.rows_in_sheet = 9;
  account.rule("关键字过滤").add(8, 9, 9);
  // A title cell is source text like any other.
  account.period = common::SheetPeriod{2023, 0, 2023, 0, "<b>2023年度</b>", 1};
  // Starts as a pass, so the assertions show that not_checked replaces both the status and the
  // finding.
  Check nothing{"period", Status::Pass, "会计期间一致", {}, {}, 0};
  nothing.not_checked("余额表未注明期间，未核对");
  // Named variables, because html_report below is given their addresses.
  const std::vector<Check> checks = {check, nothing};
  const std::vector<common::RowAccount> accounts = {account};

  const Json json = checks_json(checks);
  EXPECT_EQ(json[0]["status"], "fail");
  EXPECT_EQ(json[1]["status"], "not_checked");
  EXPECT_EQ(json[1]["finding"], "余额表未注明期间，未核对");
  EXPECT_EQ(json[0]["examples"][0]["row"], 7);
  const Json rows = rows_json(accounts);
  EXPECT_EQ(rows[0]["removed"][0]["first_rows"], Json::array({8}));
  // An account without a total row gives null rather than zeros, which would read as a total of
  // nothing.
  EXPECT_TRUE(rows[0]["total_row"].is_null());
  // The period carries its origin even though the account never set one; a title is the default.
  EXPECT_EQ(rows[0]["period"], (Json{{"text", "<b>2023年度</b>"}, {"row", 1}, {"origin", "title"}}));

  const std::string html = html_report({"文件已生成，但有1项检查未通过", "2026-01-01 00:00:00", {"x-1.xlsx"}, &checks, &accounts});
  // The escaped form is looked for as well, since a report that dropped the text altogether would
  // also contain no raw tag.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(html.find("S&amp;1"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;2023年度&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("借&quot;1&quot;"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  // Not-checked is counted and labelled apart from the passes.
  EXPECT_NE(html.find("通过 0 项，警告 0 项，未通过 1 项，未核对 1 项"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"status not_checked\">[未核对]</span>"), std::string::npos);
  // Nothing is fetched from anywhere and nothing runs.
  for (const std::string_view absent : {"://", "<script", "src=", "<link"}) {
    // Looking for :// rules out absolute addresses of any scheme, including one in plain text, so
    // the page templates must not contain one.
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(report_file_name("前端数据"), "前端数据-检查报告.html");
}

TEST(FieldRules, WhatEachFieldTakes) {
  // Dates must exist in the calendar: 2024-02-29 is accepted, 2023-02-29 and 2023-04-31 are not.
  // One date may not mix separators, as 2023-1/5 does. Month 01 is as good as 1, but a year needs
  // four digits and may not begin with 0. An amount held as text is refused even when it reads
  // 12.5, because amounts have to be numeric cells.
  const struct {
    const char* field;
    const char* text;
    bool accepted;
  } cases[] = {
      {"会计年", "2023", true},   {"会计年", "23", false},    {"会计年", "0202", false},
      {"会计年", "2023.0", false}, {"会计年度", "2023", true}, {"会计月", "1", true},
      {"会计月", "01", true},      {"会计月", "12", true},     {"会计月", "0", false},
      {"会计月", "13", false},     {"会计月", "2020.5", false}, {"会计月", "", false},
      {"会计月", "一月", false},   {"记账时间", "2023-01-05", true}, {"记账时间", "2023/1/5", true},
      {"记账时间", "2023.01.05", true}, {"记账时间", "20230105", true}, {"记账时间", "2023年1月5日", true},
      {"记账时间", "2023-01-05 08:30:00", true}, {"记账时间", "2024-02-29", true},
      {"记账时间", "2023-02-29", false}, {"记账时间", "2023-04-31", false}, {"记账时间", "2023-1/5", false},
      {"记账时间", "01-05", false}, {"记账时间", "20231305", false}, {"记账时间", "2023-01", false},
      {"记账时间", "", false},     {"凭证编号", "12", true},    {"凭证编号", "记-12", true},
      {"凭证编号", "", false},     {"凭证编号", " \t", false}, {"科目编号", "1001", true},
      {"科目编号", "", false},     {"借方发生额", "12.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    const auto rule = field_rule(c.field);
    // Stops here when a field has no rule, as the next line reads the rule.
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(accepts_text(*rule, c.text), c.accepted);
  }
  // Columns without a rule give no value, so a caller has to test for one before using it.
  EXPECT_FALSE(field_rule("业务说明").has_value());
  EXPECT_FALSE(field_rule("科目名称").has_value());

  // Numbers: whole months and years, any finite amount; a missing value never.
  const table::Column numbers = table::Column::floats("x", std::vector<std::optional<double>>{5, 5.5, 2023, std::nullopt});
  // The rows are 5, 5.5, 2023 and a missing value. 5 is a month but no year, 5.5 is an amount but
  // no month, and the missing value is not even an amount.
  EXPECT_TRUE(accepts(FieldRule::Month, numbers, 0));
  EXPECT_FALSE(accepts(FieldRule::Month, numbers, 1));
  EXPECT_TRUE(accepts(FieldRule::Year, numbers, 2));
  EXPECT_FALSE(accepts(FieldRule::Year, numbers, 0));
  EXPECT_TRUE(accepts(FieldRule::Amount, numbers, 1));
  EXPECT_FALSE(accepts(FieldRule::Amount, numbers, 3));
}

}  // namespace
}  // namespace tabrivo::checks
