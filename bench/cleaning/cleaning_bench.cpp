// Cleaning a 500,000-row journal and a 500,000-row auxiliary detail request:
// grid JSON text in (as the transport hands it over), table stored. Prints
// the median time of the runs and the peak memory of each case, measured in
// a child process of its own so the cases do not share a high-water mark.
//
//   cleaning_bench [ROWS] [RUNS]      defaults 500000 and 3
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cleaning/cleaning_request.h"
#include "common/json.h"
#include "common/json_document.h"
#include "store/conversion_store.h"

namespace {

using tabrivo::Json;

// Current resident set in KiB.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// A column-mapping record as the pages send it.
void append_mapping(std::string& out, const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t position = 0; position < titles.size(); ++position) {
    columns.push_back({{"background", "#efefef"}, {"dataKey", position}, {"title", titles[position]},
                       {"label", titles[position] == "不适用" ? "其他" : "必选"}, {"width", 160},
                       {"padding", 0}, {"repeat", false}});
  }
  out += columns.dump();
}

// Cells look like a real export: two title rows, codes and dates as texts,
// amounts mostly as numbers and some as texts with separators, a few empty.
std::string journal_like_request(std::size_t rows, bool auxiliary) {
  static const char* const kSummaries[] = {"收到货款", "支付采购款", "计提本月工资",
                                            "报销差旅费", "结转销售成本", "银行手续费"};
  static const char* const kCodes[] = {"1001", "100201", "112201", "2202", "660201",
                                       "6001", "222101", "1403"};
  static const char* const kNames[] = {"库存现金", "银行存款-工行", "应收账款-客户",
                                       "应付账款", "管理费用-工资", "主营业务收入",
                                       "应交税费-应交增值税", "原材料"};
  std::string out;
  out.reserve(rows * (auxiliary ? 230 : 170));
  out += R"({"data":[)";
  out += auxiliary ? R"(["辅助明细账","","","","","","","","","","","","",""],)"
                   : R"(["序时账","","","","","","","","","","",""],)";
  out += auxiliary
             ? R"(["日期","年","月","凭证字","凭证号","摘要","科目编码","科目名称","客户编码","客户名称","借方","贷方","类型编码","类型名称"])"
             : R"(["日期","年","月","凭证字","凭证号","摘要","科目编码","科目名称","借方","贷方","制单人","附件数"])";
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t voucher = row / 5 + 1;
    const int month = static_cast<int>(voucher * 12 / (rows / 5 + 1)) + 1;
    const std::size_t pick = (row * 7 + voucher) % 8;
    const double amount = static_cast<double>((row * 7919) % 1000000) / 100.0;
    const bool debit = row % 2 == 0;
    std::string amount_text = row % 10 == 3 ? fmt::format(R"("{:.2f}")", amount) : fmt::format("{}", amount);
    out += fmt::format(R"(,["2022-{:02}-{:02}","2022","{:02}","{}","{}","{}","{}","{}",)", month,
                       row % 28 + 1, month, row % 50 == 0 ? "收" : "记", voucher,
                       kSummaries[voucher % 6], kCodes[pick], kNames[pick]);
    if (auxiliary) out += fmt::format(R"("K{:05}","客户{}",)", row % 3000, row % 3000);
    out += debit ? amount_text + ",0" : "0," + amount_text;
    out += auxiliary ? R"(,"1000","客商辅助"])" : R"(,"张三",null])";
  }
  out += R"(],"columns":)";
  append_mapping(out, auxiliary
                          ? std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类",
                                                     "凭证编号", "业务说明", "科目编号", "科目名称",
                                                     "核算项目ID", "核算项目名称", "借方发生额",
                                                     "贷方发生额", "核算项目类型编号",
                                                     "核算项目类型名称"}
                          : std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类",
                                                     "凭证编号", "业务说明", "科目编号", "科目名称",
                                                     "借方发生额", "贷方发生额", "不适用", "不适用"});
  out += R"(,"clearing":{"year":2022,"account_num":"1000","account_name":"客商辅助",)"
         R"("before_num":2,"after_num":0,"column_name":"业务说明","keywords":"合计#小计"},)"
         R"("selectType":"余额分借贷两列","filePath":"/data/book.xlsx"})";
  return out;
}

struct CaseResult {
  double median_seconds = 0;
  double parse_seconds = 0;
  std::size_t json_bytes = 0;
  long base_kib = 0;
  long peak_kib = 0;
  long parsed_kib = 0;  // resident after the first parse
  std::size_t stored_rows = 0;
};

CaseResult run_case(bool auxiliary, std::size_t rows, int runs) {
  const std::string text = journal_like_request(rows, auxiliary);
  CaseResult result;
  result.json_bytes = text.size();
  result.base_kib = resident_kib();

  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    tabrivo::store::ConversionStore store;
    const auto start = std::chrono::steady_clock::now();
    const auto document = tabrivo::common::JsonDocument::parse(text);
    const auto parsed = std::chrono::steady_clock::now();
    if (run == 0) result.parsed_kib = resident_kib();
    const auto root = document->root().get_object().value();
    const tabrivo::cleaning::CleaningRequest request{
        root["data"].get_array().value(), root["columns"].get_array().value(),
        root["clearing"].get_object().value(), std::string(root["selectType"].get_string().value())};
    auto table = auxiliary ? tabrivo::cleaning::run_aux_detail_cleaning(request)
                           : tabrivo::cleaning::run_journal_cleaning(request);
    result.stored_rows = table.row_count();
    if (auxiliary) {
      store.store_aux_detail("/data/book.xlsx", std::move(table));
    } else {
      store.store_journal("/data/book.xlsx", std::move(table));
    }
    const auto end = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(end - start).count());
    result.parse_seconds = std::chrono::duration<double>(parsed - start).count();
  }
  std::sort(seconds.begin(), seconds.end());
  result.median_seconds = seconds[seconds.size() / 2];
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  result.peak_kib = usage.ru_maxrss;
  return result;
}

// Runs one case in a child process and reads its result back through a pipe.
CaseResult run_isolated(bool auxiliary, std::size_t rows, int runs) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const CaseResult result = run_case(auxiliary, rows, runs);
    if (write(pipe_ends[1], &result, sizeof result) != sizeof result) std::_Exit(1);
    std::_Exit(0);
  }
  close(pipe_ends[1]);
  CaseResult result;
  if (read(pipe_ends[0], &result, sizeof result) != sizeof result) {
    std::fprintf(stderr, "cleaning_bench: the case did not report\n");
    std::exit(1);
  }
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 500000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  fmt::print("cleaning {} rows, median of {} runs (JSON text in, table stored)\n", rows, runs);
  fmt::print("{:<18}{:>9}{:>10}{:>9}{:>10}{:>11}{:>15}{:>14}\n", "case", "JSON MB", "rows out",
             "parse s", "median s", "parsed MB", "peak extra MB", "extra / JSON");
  for (const bool auxiliary : {false, true}) {
    const CaseResult r = run_isolated(auxiliary, rows, runs);
    const double json_mb = static_cast<double>(r.json_bytes) / 1e6;
    const double extra_mb = static_cast<double>(r.peak_kib - r.base_kib) * 1024.0 / 1e6;
    const double parsed_mb = static_cast<double>(r.parsed_kib - r.base_kib) * 1024.0 / 1e6;
    fmt::print("{:<18}{:>9.1f}{:>10}{:>9.3f}{:>10.3f}{:>11.1f}{:>15.1f}{:>14.2f}\n",
               auxiliary ? "auxiliary detail" : "journal", json_mb, r.stored_rows,
               r.parse_seconds, r.median_seconds, parsed_mb, extra_mb, extra_mb / json_mb);
  }
  fmt::print("parsed = resident growth once the document is parsed; peak extra = highest\n"
             "resident memory minus the memory held with only the JSON text\n");
  return 0;
}
