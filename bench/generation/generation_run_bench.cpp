// A full generation run with a 600,000-line journal and a 400,000-line
// auxiliary detail table already in the store, against libxlsxwriter writing
// the same cells (constant_memory mode) in the same program run. Each side
// runs in a child process so that its time and peak memory are its own; the
// store is filled before the fork, as it is when the user presses the button.
//
//   bench_generation_run [--journal N] [--detail N] [--runs N] [--dir PATH]
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/domain_texts.h"
#include "generation/generation_run.h"
#include "store/conversion_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using tabrivo::table::Column;
using tabrivo::table::Table;
using Texts = std::vector<std::optional<std::string>>;
using Floats = std::vector<std::optional<double>>;
using Ints = std::vector<std::optional<std::int32_t>>;

// Taken from the generation run's own constant, so the peer starts a new sheet at the same line
// counts if that limit is changed.
constexpr std::size_t kRowsPerSheet = tabrivo::generation::kRowsPerSheet;

std::string voucher_of(std::size_t line) { return fmt::format("{:06}", line / 10); }
std::int32_t number_of(std::size_t line) { return static_cast<std::int32_t>(line % 10 + 1); }
// Cycles through 1001 to 1040, the codes balance_table lists. The 40 here and the 40 there must
// change together, or lines would name accounts without a balance row.
std::string account_of(std::size_t line) { return std::to_string(1001 + line % 40); }
std::string key_of(std::size_t line) { return "k" + voucher_of(line) + "-" + std::to_string(number_of(line)); }

// One row per account code that account_of can give. With 1.0 in all four amounts each row adds up
// by itself: 1 + 1 - 1 = 1.
Table balance_table() {
  Texts codes, names;
  for (std::size_t i = 0; i < 40; ++i) {
    codes.push_back(std::to_string(1001 + i));
    names.push_back("科目" + std::to_string(i));
  }
  return Table({Column::texts("科目编号", codes), Column::texts("科目名称", names),
                Column::texts("借贷方向", Texts(40, "借")), Column::floats("期初数", Floats(40, 1.0)),
                Column::floats("借方发生额", Floats(40, 1.0)), Column::floats("贷方发生额", Floats(40, 1.0)),
                Column::floats("期末数", Floats(40, 1.0))});
}

// Builds each varying column as a vector with one entry per line and repeats the constant ones
// `lines` times, so all columns have the same length. Every line is a debit; the credit column is
// all zero.
Table journal_table(std::size_t lines) {
  Texts vouchers, memos, codes, keys;
  Ints numbers;
  Floats debits;
  for (std::size_t i = 0; i < lines; ++i) {
    vouchers.push_back(voucher_of(i));
    memos.push_back(fmt::format("摘要第{}行", i));
    codes.push_back(account_of(i));
    numbers.push_back(number_of(i));
    keys.push_back(key_of(i));
    debits.push_back(static_cast<double>(i % 1000) + 0.25);
  }
  return Table({Column::texts("记账时间", Texts(lines, "2023-01-31")), Column::texts("会计年", Texts(lines, "2023")),
                Column::texts("会计月", Texts(lines, "01")), Column::texts("凭证种类", Texts(lines, "记")),
                Column::texts("凭证编号", vouchers), Column::texts("业务说明", memos),
                Column::texts("科目编号", codes), Column::floats("借方发生额", debits),
                Column::floats("贷方发生额", Floats(lines, 0.0)), Column::ints("编号", numbers),
                Column::texts("比较", keys)});
}

// A single row. Its type code 01 and item C1 are the ones that every line of aux_detail_table
// carries.
Table aux_balance_table() {
  return Table({Column::texts("科目编号", Texts(1, "1122")), Column::texts("核算项目类型编号", Texts(1, "01")),
                Column::texts("核算项目类型名称", Texts(1, "客户")), Column::texts("核算项目编号", Texts(1, "C1")),
                Column::texts("核算项目名称", Texts(1, "甲")), Column::floats("期初数", Floats(1, 1.0)),
                Column::floats("借方发生额", Floats(1, 1.0)), Column::floats("贷方发生额", Floats(1, 1.0)),
                Column::floats("期末数", Floats(1, 1.0))});
}

// Uses the same line helpers as journal_table, so line i has the same voucher, memo, account, key
// and debit in both tables, as far as the shorter one reaches. There is no entry number column
// here; the number appears only inside the key.
Table aux_detail_table(std::size_t lines) {
  Texts vouchers, memos, codes, keys;
  Floats debits;
  for (std::size_t i = 0; i < lines; ++i) {
    vouchers.push_back(voucher_of(i));
    memos.push_back(fmt::format("摘要第{}行", i));
    codes.push_back(account_of(i));
    keys.push_back(key_of(i));
    debits.push_back(static_cast<double>(i % 1000) + 0.25);
  }
  return Table({Column::texts("记账时间", Texts(lines, "2023-01-31")), Column::texts("会计年", Texts(lines, "2023")),
                Column::texts("会计月", Texts(lines, "01")), Column::texts("凭证种类", Texts(lines, "记")),
                Column::texts("凭证编号", vouchers), Column::texts("业务说明", memos),
                Column::texts("科目编号", codes), Column::texts("核算项目类型编号", Texts(lines, "01")),
                Column::texts("核算项目类型名称", Texts(lines, "客户")), Column::texts("核算项目ID", Texts(lines, "C1")),
                Column::texts("核算项目名称", Texts(lines, "甲")), Column::floats("借方发生额", debits),
                Column::floats("贷方发生额", Floats(lines, 0.0)), Column::texts("比较", keys)});
}

// The doubled backslash is one character in the text. The quotes belong to the formula syntax for
// a sheet in another workbook, and the formula adds the exclamation mark and column after them.
// libxlsxwriter stores formulas as text and does not open the workbook named here.
const std::string kReference = "'/tmp\\[前端数据-1.xlsx]科目余额表-1'";

// The same cells the run writes for the journal and the detail lines, row by
// row as constant_memory requires.
void write_peer(const std::filesystem::path& path, std::size_t journal, std::size_t detail) {
  lxw_workbook_options options{};
  // In this mode libxlsxwriter keeps only the current row and writes it out when a later row
  // begins. A cell for an earlier row would be lost, which is why the loops below finish one row
  // before they start the next.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_format* amount = workbook_add_format(workbook);
  format_set_num_format(amount, "0.00");
  const auto write_lines = [&](const char* prefix, std::size_t lines, bool is_detail) {
    // The comparison includes equality, so zero lines still give one sheet with only its header
    // cell, and a count that is an exact multiple of kRowsPerSheet ends with such a sheet as well.
    for (std::size_t sheet_number = 1; (sheet_number - 1) * kRowsPerSheet <= lines; ++sheet_number) {
      lxw_worksheet* sheet = workbook_add_worksheet(workbook, fmt::format("{}{}", prefix, sheet_number).c_str());
      worksheet_write_string(sheet, 3, 0, "行号", nullptr);
      const std::size_t first = (sheet_number - 1) * kRowsPerSheet;
      const std::size_t end = std::min(lines, first + kRowsPerSheet);
      for (std::size_t i = first; i < end; ++i) {
        // libxlsxwriter counts rows and columns from 0. The header cell is in row 3, and the first
        // line of each sheet goes to row 4, which is row 5 in the spreadsheet.
        const auto row = static_cast<lxw_row_t>(i - first + 4);
        const std::string memo = fmt::format("摘要第{}行", i);
        // Line numbers run on across sheets: the second sheet starts at kRowsPerSheet + 1, not at
        // 1.
        worksheet_write_string(sheet, row, 0, std::to_string(i + 1).c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, "2023-01-31", nullptr);
        worksheet_write_string(sheet, row, 2, "2023", nullptr);
        worksheet_write_string(sheet, row, 3, "01", nullptr);
        worksheet_write_string(sheet, row, 4, "记", nullptr);
        worksheet_write_string(sheet, row, 5, voucher_of(i).c_str(), nullptr);
        worksheet_write_string(sheet, row, 6, std::to_string(number_of(i)).c_str(), nullptr);
        worksheet_write_string(sheet, row, 7, memo.c_str(), nullptr);
        const lxw_col_t code_column = is_detail ? 8 : 11;
        worksheet_write_string(sheet, row, code_column, account_of(i).c_str(), nullptr);
        const char key = is_detail ? 'I' : 'L';
        // For the first journal line, row is 4 and the formula tests L5: an empty code gives an
        // empty name, otherwise MATCH finds the code in column B of the balance sheet and INDEX
        // takes the name from column C. The final 0 asks for an exact match, so column B need not
        // be sorted.
        const std::string formula = fmt::format(R"(=IF({0}{1}="","",INDEX({2}!C:C,MATCH({0}{1},{2}!B:B,0))))", key,
                                                row + 1, kReference);
        worksheet_write_formula(sheet, row, code_column + 1, formula.c_str(), nullptr);
        if (is_detail) {
          worksheet_write_string(sheet, row, 10, "01", nullptr);
          worksheet_write_string(sheet, row, 11, "客户", nullptr);
          worksheet_write_string(sheet, row, 12, "C1", nullptr);
          worksheet_write_string(sheet, row, 13, "甲", nullptr);
        }
        worksheet_write_number(sheet, row, 15, static_cast<double>(i % 1000) + 0.25, amount);
        worksheet_write_number(sheet, row, 16, 0.0, amount);
      }
    }
  };
  write_lines("凭证表-", journal, false);
  write_lines("核算项目明细表-", detail, true);
  // Closing is where the package is assembled, so it has to stay inside the timed work. _Exit ends
  // the forked child without running exit handlers or flushing stdio buffers copied from the
  // parent; run_child sees the status 3 and stops the benchmark.
  if (workbook_close(workbook) != LXW_NO_ERROR) std::_Exit(3);
}

// peak_kib holds ru_maxrss, which Linux gives in KiB.
struct Measure {
  double seconds = 0;
  long peak_kib = 0;
};

// Times from before the fork until the child has been reaped, so process start and exit are
// included for both writers alike. The child sees the parent's filled store through the fork and
// hands nothing back but its exit status.
Measure run_child(const std::function<void()>& work) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    work();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would give the largest
  // peak of all children so far, and the two writers would mix.
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a writer failed\n");
    std::exit(1);
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
}

// Takes a copy, so the caller's order is kept. With an even count it picks the upper middle value:
// index 2 of 4. The list must not be empty, so --runs has to be at least 1.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t journal = 600000;
  std::size_t detail = 400000;
  int runs = 3;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tabrivo-bench-generation";
  // Options come in name and value pairs. A last name without a value is ignored, and so is a pair
  // with an unknown name. std::stoul throws if the value does not start with a number.
  for (int idx = 1; idx + 1 < argc; idx += 2) {
    if (std::strcmp(argv[idx], "--journal") == 0) journal = std::stoul(argv[idx + 1]);
    if (std::strcmp(argv[idx], "--detail") == 0) detail = std::stoul(argv[idx + 1]);
    if (std::strcmp(argv[idx], "--runs") == 0) runs = std::stoi(argv[idx + 1]);
    if (std::strcmp(argv[idx], "--dir") == 0) dir = argv[idx + 1];
  }
  std::filesystem::create_directories(dir);

  // Filled once in the parent, so no run's time includes building the tables.
  tabrivo::store::ConversionStore store;
  store.store_balance(balance_table());
  store.store_journal("j.xls", journal_table(journal));
  store.store_aux_balance("a.xls", aux_balance_table());
  store.store_aux_detail("d.xls", aux_detail_table(detail));
  rusage self{};
  // Read before the first fork. It is a high-water mark, so it also covers temporary vectors that
  // were freed while the tables were built.
  getrusage(RUSAGE_SELF, &self);
  const long store_kib = self.ru_maxrss;

  const auto ours = [&] {
    tabrivo::generation::RunOptions options;
    // Sets the run's closing pause to zero, so that waiting is not counted as work.
    options.final_pause = std::chrono::milliseconds(0);
    options.temp_directory = dir;
    bool finished = false;
    // Runs inside the child, so what it does to the store in memory ends with that process and the
    // next run finds the store as it was filled.
    tabrivo::generation::run_generation(
        store.lock_for_generation(), tabrivo::domain::kStyleSigned, (dir / "前端数据.xlsx").string(),
        [&](tabrivo::generation::RunEvent event, std::string_view) {
          finished = finished || event == tabrivo::generation::RunEvent::CleanFinish;
        },
        options);
    if (!finished) std::_Exit(4);
  };
  const auto peer = [&] { write_peer(dir / "peer.xlsx", journal, detail); };

  std::vector<double> our_times, peer_times;
  long our_peak = 0, peer_peak = 0;
  // The two writers take turns, so a slow spell of the machine tends to touch both. Times are
  // reduced to a median, but the peaks keep the largest value of all runs.
  for (int run = 0; run < runs; ++run) {
    const Measure p = run_child(peer);
    peer_times.push_back(p.seconds);
    peer_peak = std::max(peer_peak, p.peak_kib);
    const Measure o = run_child(ours);
    our_times.push_back(o.seconds);
    our_peak = std::max(our_peak, o.peak_kib);
  }
  const double peer_median = median(peer_times);
  const double our_median = median(our_times);
  std::printf("generation run: journal %zu lines, auxiliary detail %zu lines; %d runs, medians\n", journal, detail,
              runs);
  std::printf("store filled before the fork: peak %.0f MiB (inherited by both children)\n",
              static_cast<double>(store_kib) / 1024.0);
  std::printf("%-40s %9s %7s %10s\n", "writer", "median s", "ratio", "peak MiB");
  std::printf("%-40s %9.2f %7.2f %10.0f\n", "libxlsxwriter constant_memory", peer_median, 1.0,
              static_cast<double>(peer_peak) / 1024.0);
  // A ratio below 1 means the full run took less time than libxlsxwriter needed for the journal
  // and detail lines alone.
  std::printf("%-40s %9.2f %7.2f %10.0f\n", "full generation run (all cores)", our_median, our_median / peer_median,
              static_cast<double>(our_peak) / 1024.0);
  return 0;
}
