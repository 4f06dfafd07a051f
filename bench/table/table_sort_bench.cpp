// Sorting a 500,000-row, 14-column journal by month, voucher type and voucher
// number, the way the journal merge does. The peer is the row-of-strings
// layout a straightforward implementation would use: std::stable_sort over
// row structs with one std::string per cell. Prints both times and the ratio.
//
//   build/release/bench/table/table_sort_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "table/column_builder.h"
#include "table/table.h"

namespace {

constexpr std::size_t kRows = 500'000;
constexpr std::size_t kColumns = 14;
const std::array<std::string, kColumns> kNames = {
    "会计年", "会计月", "凭证种类", "凭证编号", "编号", "业务说明", "科目编号",
    "科目名称", "借方发生额", "贷方发生额", "核算项目", "日期", "制单人", "附件数"};

// Deterministic journal-like texts: a few months and voucher types, many
// voucher numbers, long summaries.
std::string cell(std::mt19937& random, std::size_t column) {
  switch (column) {
    case 1: return std::to_string(1 + random() % 12);
    case 2: return std::array<std::string, 4>{"记", "收", "付", "转"}[random() % 4];
    case 3: return std::to_string(1 + random() % 40'000);
    case 5: return "支付第" + std::to_string(random() % 1000) + "号合同货款及相关费用";
    case 6: return std::to_string(1001 + random() % 900) + std::to_string(random() % 100);
    default: return std::to_string(random() % 1'000'000);
  }
}

struct Journal {
  tabrivo::table::Table table;
  std::vector<std::array<std::string, kColumns>> rows;
};

const Journal& journal() {
  static const Journal built = [] {
    std::mt19937 random(20261215);
    Journal journal;
    journal.rows.resize(kRows);
    for (auto& row : journal.rows) {
      for (std::size_t column = 0; column < kColumns; ++column) row[column] = cell(random, column);
    }
    std::vector<tabrivo::table::Column> columns;
    for (std::size_t column = 0; column < kColumns; ++column) {
      tabrivo::table::TextColumnBuilder builder(kNames[column], kRows);
      for (const auto& row : journal.rows) builder.append(row[column]);
      columns.push_back(std::move(builder).finish());
    }
    journal.table = tabrivo::table::Table(std::move(columns));
    return journal;
  }();
  return built;
}

void TableSortThreeTextKeys(benchmark::State& state) {
  const auto& table = journal().table;
  const tabrivo::table::SortKey keys[] = {{"会计月"}, {"凭证种类"}, {"凭证编号"}};
  for (auto _ : state) {
    auto sorted = table.sorted(keys);
    benchmark::DoNotOptimize(sorted.row_count());
  }
}
BENCHMARK(TableSortThreeTextKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

void RowsOfStringsStableSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rows = journal().rows;
    state.ResumeTiming();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      if (a[1] != b[1]) return a[1] < b[1];
      if (a[2] != b[2]) return a[2] < b[2];
      return a[3] < b[3];
    });
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(RowsOfStringsStableSort)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the ratio of each benchmark to the first one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = medians_.find("TableSortThreeTextKeys");
    if (ours == medians_.end()) return;
    for (const auto& [name, time] : medians_) {
      std::printf("%-28s %9.1f ms  %5.2fx of Table::sorted\n", name.c_str(), time,
                  time / ours->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  journal();  // build the inputs before timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
