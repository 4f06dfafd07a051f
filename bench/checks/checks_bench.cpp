// The checks of a conversion against the generation run they are part of: a
// 600,000-line journal (two-line vouchers over 40 accounts) with a balance
// that agrees, already in the store. Times run_checks alone and the whole
// generation run (which runs the checks, writes the files and the report),
// alternating, and prints the medians and what the checks add to the run
// without them. The goal is at most 10 %.
//
//   checks_bench [--journal N] [--runs N] [--dir PATH]
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_input.h"
#include "checks/run_checks.h"
#include "common/domain_texts.h"
#include "generation/generation_run.h"
#include "store/conversion_store.h"
#include "store/generation_access.h"

namespace {

using Clock = std::chrono::steady_clock;
using tabrivo::table::Column;
using tabrivo::table::Table;
using Texts = std::vector<std::optional<std::string>>;
using Floats = std::vector<std::optional<double>>;
using Ints = std::vector<std::optional<std::int32_t>>;

constexpr std::size_t kAccounts = 40;

std::string account_of(std::size_t index) { return std::to_string(1001 + index % kAccounts); }

// Voucher v debits account v and credits account v + 1, amount v % 1000 + 0.25.
Table journal_table(std::size_t lines) {
  Texts vouchers, memos, codes, keys;
  Ints numbers;
  Floats debits, credits;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t voucher = i / 2;
    const bool debit_line = i % 2 == 0;
    const double amount = static_cast<double>(voucher % 1000) + 0.25;
    vouchers.push_back(fmt::format("{:06}", voucher));
    memos.push_back(fmt::format("摘要第{}行", i));
    codes.push_back(account_of(debit_line ? voucher : voucher + 1));
    numbers.push_back(debit_line ? 1 : 2);
    keys.push_back(fmt::format("k{}", i));
    debits.push_back(debit_line ? amount : 0.0);
    credits.push_back(debit_line ? 0.0 : amount);
  }
  return Table({Column::texts("记账时间", Texts(lines, "2023-01-31")), Column::texts("会计年", Texts(lines, "2023")),
                Column::texts("会计月", Texts(lines, "01")), Column::texts("凭证种类", Texts(lines, "记")),
                Column::texts("凭证编号", vouchers), Column::texts("业务说明", memos),
                Column::texts("科目编号", codes), Column::floats("借方发生额", debits),
                Column::floats("贷方发生额", credits), Column::ints("编号", numbers),
                Column::texts("比较", keys)});
}

// The signed-style balance the journal rolls forward: opening 0.
Table balance_table(const Table& journal) {
  std::vector<double> debit(kAccounts), credit(kAccounts);
  const Column& codes = journal.column("科目编号");
  const Column& debits = journal.column("借方发生额");
  const Column& credits = journal.column("贷方发生额");
  for (std::size_t row = 0; row < journal.row_count(); ++row) {
    const std::size_t k = std::stoul(std::string(codes.text_at(row))) - 1001;
    debit[k] += debits.float_at(row);
    credit[k] += credits.float_at(row);
  }
  Texts code_texts, names;
  Floats openings, debit_sums, credit_sums, closings;
  for (std::size_t k = 0; k < kAccounts; ++k) {
    code_texts.push_back(account_of(k));
    names.push_back(fmt::format("科目{}", k));
    openings.push_back(0.0);
    debit_sums.push_back(debit[k]);
    credit_sums.push_back(credit[k]);
    closings.push_back(debit[k] - credit[k]);
  }
  return Table({Column::texts("科目编号", code_texts), Column::texts("科目名称", names),
                Column::texts("借贷方向", Texts(kAccounts, "借")), Column::floats("期初数", openings),
                Column::floats("借方发生额", debit_sums), Column::floats("贷方发生额", credit_sums),
                Column::floats("期末数", closings)});
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t lines = 600000;
  int runs = 5;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "checks-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--journal") == 0) lines = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--dir") == 0) folder = argv[i + 1];
  }
  std::filesystem::create_directories(folder);
  const std::string style(tabrivo::domain::kStyleSigned);

  tabrivo::store::ConversionStore store;
  {
    Table journal = journal_table(lines);
    // A balance whose title rows name a span of months, so that the period
    // check reads the journal's months too (its costliest path).
    tabrivo::common::RowAccount balance_account;
    balance_account.sheet_type = std::string(tabrivo::domain::kSheetBalance);
    balance_account.period = tabrivo::common::SheetPeriod{2023, 1, 2023, 12, "期间：2023年1期至2023年12期", 2};
    store.store(store.issue_ticket(tabrivo::store::Slot::Balance, {}), balance_table(journal),
                std::move(balance_account));
    store.store_journal("/data/序时账.xlsx", std::move(journal));
  }

  std::vector<double> check_seconds, run_seconds;
  std::size_t failed = 0;
  std::string not_passed;  // "id (status)", for a reader to see which
  for (int run = 0; run < runs; ++run) {
    {
      auto access = store.lock_for_generation();
      const auto start = Clock::now();
      auto input = tabrivo::checks::make_check_input(style, access.balance(), access.journals(),
                                                     access.aux_balances(), access.aux_details(),
                                                     access.row_accounts());
      const auto checks = tabrivo::checks::run_checks(input);
      check_seconds.push_back(seconds_since(start));
      // Not checked is no failure: the made-up books state no period and
      // carry no total row.
      failed = std::count_if(checks.begin(), checks.end(), [](const auto& check) {
        return check.status == tabrivo::checks::Status::Fail || check.status == tabrivo::checks::Status::Warning;
      });
      not_passed.clear();
      for (const auto& check : checks) {
        if (check.status == tabrivo::checks::Status::Pass) continue;
        not_passed += fmt::format(" {} ({})", check.id, tabrivo::checks::status_name(check.status));
      }
    }
    tabrivo::generation::RunOptions options;
    options.final_pause = std::chrono::milliseconds(0);
    options.temp_directory = folder;
    bool finished = false;
    const auto start = Clock::now();
    tabrivo::generation::run_generation(
        store.lock_for_generation(), style, (folder / "前端数据.xlsx").string(),
        [&](tabrivo::generation::RunEvent event, std::string_view text) {
          if (event == tabrivo::generation::RunEvent::Error) fmt::print(stderr, "run failed: {}\n", text);
          if (event == tabrivo::generation::RunEvent::CleanFinish ||
              event == tabrivo::generation::RunEvent::WarningFinish) {
            finished = true;
          }
        },
        options);
    run_seconds.push_back(seconds_since(start));
    if (!finished) return 1;
  }
  const double checks = median(check_seconds);
  const double whole = median(run_seconds);
  fmt::print("checks of a {}-line journal with its balance, medians of {} runs\n", lines, runs);
  fmt::print("checks failed or warned: {} (0 expected: the books agree); not passed:{}\n", failed, not_passed);
  fmt::print("{:<34}{:>10.3f} s\n", "checks (run_checks)", checks);
  fmt::print("{:<34}{:>10.3f} s\n", "generation run with the checks", whole);
  fmt::print("{:<34}{:>10.1f} %\n", "checks / run without them", 100.0 * checks / (whole - checks));
  std::filesystem::remove_all(folder);
  return 0;
}
